(Threading: 20 threads an inch, 0.05 deep in passes of 0.02, each pass started by the spindle)
G20 G90 G18
M3 S600
G0 Z0.1 X0.5
G78 Z-0.5 X0.45 Q0.02 F0.05
G80
G0 Z0.5 X1
M5
M2
