(Threading: 20 threads an inch on the bar's outside, 0.75 long and 0.03 deep, each pass started by the spindle)
(The passes go 0.02 deeper each time, from 0.05 off the bar's surface)
G20 G90 G18
M3 S200
G0 Z0.1 X1.05
G78 Z-0.75 X0.97 Q0.02 F0.05
G80
G0 Z0.5 X1.5
M5
M2
