#pragma once
// The texts of the operating bars and wizards by number (captions, tool tips "prompt\ntip", messages),
// added to the program's string table once; a resource pack may replace them.

void RegisterOperatingStrings();
