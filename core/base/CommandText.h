#pragma once
// The two halves of a command's text in the string table: the status-bar
// prompt, a newline, then the short name used for tool tips and wherever
// commands are listed by name.

#include <cstdint>
#include <string>

// The part before the first newline (the whole text when it has none).
std::string LoadCommandPrompt(std::uint32_t id);
// The part after the first newline (the whole text when it has none).
std::string LoadCommandName(std::uint32_t id);
// Both give string 2154 "Unknown" for an id without a text.
