/*
 * Translates a key press into its jog meaning by searching a fixed table from the top. Jog numbers
 * 0 to 8 follow the keypad digits 1 to 9, less one, and the arrow block shares them: keypad 4 and
 * Left both give 3. The lookup keeps no state, so the caller handles press and release itself.
 */
#include "dialogs/operating/JogKeys.h"

#include <iterator>

namespace {

struct KeyEntry {
    int key;
    bool keypad;  // only on the numeric keypad (its digits and signs)
    JogKey meaning;
};

// The same key on the arrow block and on the keypad without Num Lock means the same jog.
constexpr KeyEntry kJogKeyTable[] = {
    {Qt::Key_Space, false, {JogKey::Jog, 11, true}},    {Qt::Key_Home, false, {JogKey::Jog, 6, true}},
    {Qt::Key_Up, false, {JogKey::Jog, 7, true}},        {Qt::Key_PageUp, false, {JogKey::Jog, 8, true}},
    {Qt::Key_Left, false, {JogKey::Jog, 3, true}},      {Qt::Key_Clear, false, {JogKey::Jog, 4, true}},
    {Qt::Key_Right, false, {JogKey::Jog, 5, true}},     {Qt::Key_End, false, {JogKey::Jog, 0, true}},
    {Qt::Key_Down, false, {JogKey::Jog, 1, true}},      {Qt::Key_PageDown, false, {JogKey::Jog, 2, true}},
    {Qt::Key_Plus, true, {JogKey::Jog, 10, true}},      {Qt::Key_Minus, true, {JogKey::Jog, 9, true}},
    {Qt::Key_1, true, {JogKey::Jog, 0, true}},          {Qt::Key_2, true, {JogKey::Jog, 1, true}},
    {Qt::Key_3, true, {JogKey::Jog, 2, true}},          {Qt::Key_4, true, {JogKey::Jog, 3, true}},
    {Qt::Key_5, true, {JogKey::Jog, 4, true}},          {Qt::Key_6, true, {JogKey::Jog, 5, true}},
    {Qt::Key_7, true, {JogKey::Jog, 6, true}},          {Qt::Key_8, true, {JogKey::Jog, 7, true}},
    {Qt::Key_9, true, {JogKey::Jog, 8, true}},          {Qt::Key_A, false, {JogKey::Command, kJogCmdStepA}},
    {Qt::Key_B, false, {JogKey::Command, kJogCmdStepB}}, {Qt::Key_C, false, {JogKey::Command, kJogCmdStepC}},
    {Qt::Key_O, false, {JogKey::Command, kJogCmdContinuous}}, {Qt::Key_S, false, {JogKey::Command, kJogCmdSlow}},
    {Qt::Key_M, false, {JogKey::Command, kJogCmdMedium}}, {Qt::Key_F, false, {JogKey::Command, kJogCmdFast}},
    {Qt::Key_Escape, false, {JogKey::FocusBack, 0}},    {Qt::Key_Alt, false, {JogKey::FocusBack, 0}},
    {Qt::Key_Asterisk, true, {JogKey::Jog, 23}},        {Qt::Key_Slash, true, {JogKey::Jog, 24}},
};
// Stops the build when a row is added or lost by accident; change the count together with the
// table. No key appears twice, so the order of rows does not matter.
static_assert(std::size(kJogKeyTable) == 32);

}  // namespace

JogKey LookupJogKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers & Qt::KeypadModifier;
    // A row marked keypad needs the keypad modifier, while the others match with or without it:
    // the 1 above the letters finds nothing, but End works in both places. Other modifiers are not
    // looked at, so Ctrl+A means the same as A.
    for (const KeyEntry& entry : kJogKeyTable)
        if (entry.key == key && (!entry.keypad || keypad)) return entry.meaning;
    // An unlisted key gives a default-constructed JogKey.
    return {};
}
