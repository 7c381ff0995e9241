(Written for a lathe with the tool turret: each M6 turns it to the tool. A Verify, or a lathe without one, asks for each tool)
(The turret goes round to the facing and the threading tool and back to the turning tool, which faces the end and turns it)
G20 G90 G18
G0 Z0.5 X1.5
M6 T2
M6 T3
M6 T1
M3 S800
G0 Z0.05 X1.1
G1 X-0.02 F3
G0 Z0.1
G0 X0.95
G1 Z-0.5 F5
G0 X1.1
G0 Z0.3 X1.2
M5
M2
