#pragma once
// The keys of the keyboard jog: what each of the 32 keys the jog pad takes means. The numeric keypad and the
// arrow block jog (codes 0 to 10 are the keypad's 1 to 9, then minus and plus; 11 is the space bar, which
// halts), the letters pick a step mode or speed, Escape and Alt give the keyboard back to the main window,
// and the keypad's * and / step the speed and the step mode back. Codes 0 to 11 are held keys: the pad
// watches them to notice that all were let go.
//
//   const JogKey key = LookupJogKey(event->key(), event->modifiers());
//   if (key.kind == JogKey::Jog) ...   // key.value is the jog code

#include <Qt>

struct JogKey {
    enum Kind { None, Jog, Command, FocusBack };
    Kind kind = None;
    int value = 0;      // the jog code, or the pad's command
    bool held = false;  // one of the 21 keys whose release the pad watches
};

JogKey LookupJogKey(int key, Qt::KeyboardModifiers modifiers);

// The pad's commands the letters give (as its buttons do).
inline constexpr int kJogCmdStepA = 1058, kJogCmdStepB = 1059, kJogCmdStepC = 1060, kJogCmdContinuous = 1071;
inline constexpr int kJogCmdSlow = 1067, kJogCmdMedium = 1068, kJogCmdFast = 1069;
