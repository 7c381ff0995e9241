(Facing and turning: the face in two passes, the bar turned down to a radius of 0.8 in passes of 0.05, a taper)
G20 G90 G18
M3 S800
G0 Z0.1 X1.1
G79 Z0 X-0.02 Q0.05 F4
G80
G0 Z0.1 X1.0
G77 Z-1.0 X0.8 Q0.05 F5
G80
G77 Z-0.5 X0.7 R-0.05 Q0.05 F5
G80
G0 Z0.5 X1.5
M5
M2
