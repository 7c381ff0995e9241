#pragma once
// A program started as its own process, as a user starts it: its command line and an environment of this test's
// own minus the settings it replaces.
//
//   std::vector<std::string> env = EnvironmentWithout({"HOME=", "XDG_"});
//   env.push_back("HOME=" + home.string());
//   const pid_t pid = SpawnProgram({path, "-MT"}, env);   // 0: not started

#include <spawn.h>
#include <sys/types.h>

#include <initializer_list>
#include <string>
#include <vector>

extern char** environ;

// This process's environment, without the entries that begin with any of the prefixes ("HOME=", "XDG_").
inline std::vector<std::string> EnvironmentWithout(std::initializer_list<const char*> prefixes)
{
    std::vector<std::string> kept;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const char* prefix : prefixes) replaced = replaced || entry.rfind(prefix, 0) == 0;
        if (!replaced) kept.push_back(entry);
    }
    return kept;
}

// Starts words[0] with the words as its command line and the environment given; its process id, 0 when it could not
// be started.
inline pid_t SpawnProgram(std::vector<std::string> words, std::vector<std::string> environment)
{
    std::vector<char*> argv, envp;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    for (std::string& v : environment) envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return 0;
    return pid;
}
