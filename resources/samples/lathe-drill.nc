(Drilling on the centre line along Z: plain, pecked, and with the feed out)
G20 G90 G18
M3 S1200
G0 Z0.2 X0
G81 Z-0.5 R0.1 F3
G83 Z-0.8 R0.1 Q0.2 F3
G85 Z-0.6 R0.1 F3
G80
G0 Z0.5 X1
M5
M2
