(Arc cycles: a stub turned on the bar, a cove into its shoulder by counter-clockwise passes, a round-over on its end)
G20 G90 G18
M3 S800
G0 Z0.1 X1.1
G77 Z-0.5 X0.5 Q0.1 F5
G80
G0 X1.1
G0 Z-1
G0 X1
G72 Z-0.5 X0.5 K0.5 I0 Q0.1 F4
G80
G0 X1.1
G0 Z0.1
G0 X0.1
G72 Z-0.3 X0.5 K-0.4 I0 Q0.05 F4
G80
G0 X1.1
G0 Z0.5 X1.5
M5
M2
