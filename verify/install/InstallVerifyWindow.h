#pragma once
// The verification window of a control program: its main frame creates the window of its machine's kind with its
// docking windows, the lathes' turning window (CTurnVerifyFrame) or the mills' window (CVerifyFrame). It sits
// above both kinds, which know nothing of each other.

// Makes the control programs' main frames create the verification window of their kind.
void InstallVerifyWindow();
