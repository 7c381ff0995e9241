/*
 * Keeps one process-wide list of functions and calls each with the application.
 */
#include "shell/app/FrameExtensions.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<FrameExtension>& Extensions()
{
    // Built on first use, so registering works even during static initialisation.
    static std::vector<FrameExtension> extensions;
    return extensions;
}

}  // namespace

void RegisterFrameExtension(FrameExtension extension)
{
    auto& list = Extensions();
    if (extension && std::find(list.begin(), list.end(), extension) == list.end()) list.push_back(extension);
}

void RunFrameExtensions(CWKAV32App& app)
{
    for (FrameExtension extension : Extensions()) extension(app);
}
