/*
 * Forwards the library calls to one shared ToolLibraryServer and turns failures into exceptions:
 * Library refuses an empty handle, Check any result other than kToolOk. Tools from GetTool share
 * ownership of the server, so they outlive this handle.
 */
#include "lathe/CTToolLibrary.h"

#include "lathe/ToolLibraryError.h"

namespace {

void Check(std::int32_t result)
{
    if (result != kToolOk) throw ToolLibraryError(result, kToolLibraryInterfaceId);
}

}  // namespace

CTToolLibrary CTToolLibrary::Create() { return CTToolLibrary(std::make_shared<ToolLibraryServer>()); }

ToolLibraryServer& CTToolLibrary::Library() const
{
    if (!server_) throw ToolLibraryError(kToolPointer, kToolLibraryInterfaceId);
    return *server_;
}

std::int16_t CTToolLibrary::GetCount() const { return static_cast<std::int16_t>(Library().Count()); }

void CTToolLibrary::Load(const std::filesystem::path& file) { Check(Library().Load(file)); }

CTTool CTToolLibrary::GetTool(int n) const
{
    // Tool numbers start at 0: with 3 tools, 2 is the last accepted.
    if (n < 0 || n >= Library().Count()) throw ToolLibraryError(kToolInvalidArg, kToolLibraryInterfaceId);
    return CTTool(server_, n);
}

int CTToolLibrary::IsModified() const { return Library().IsModified() ? 1 : 0; }

void CTToolLibrary::Save(const std::filesystem::path& file) { Check(Library().Save(file)); }

void CTToolLibrary::SetProfileFile(const std::filesystem::path& file) { Check(Library().SetProfileFile(file)); }

std::int16_t CTToolLibrary::Edit(int mode, void* owner, double position0, double position1, bool inch)
{
    ToolLibraryServer& library = Library();
    // Edit is not passed the units, so they must be set before it.
    library.SetUnits(inch);
    std::int16_t result = 0;
    // The call's own result goes to Check; the editor's answer comes back separately in result.
    Check(library.Edit(mode, owner, position0, position1, result));
    return result;
}
