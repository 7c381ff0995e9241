(Turret tool changes: to station 3, back round to station 2, and to station 1)
G20 G90 G18
M6 T2
G0 Z0.2 X1
M6 T3
G0 Z0.5 X1.5
M6 T1
G0 Z0.3 X1.2
M2
