(Arc cycles: a cove cut into the corner by clockwise passes, a round-over by counter-clockwise ones)
G20 G90 G18
M3 S800
G0 Z0 X1
G73 Z-1 X0 K-1 I0 Q0.25 F4
G80
G0 Z0 X0
G72 Z-1 X1 K-1 I0 Q0.25 F4
G80
G0 Z0.5 X1.5
M5
M2
