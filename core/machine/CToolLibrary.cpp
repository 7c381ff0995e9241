/*
 * Keeps the tools and their materials, loads and saves them as INI sections, and answers tool
 * queries from the rest of the program. Loading fills materials and tools, then puts tool 0 in
 * order as the reference and works out the effective shaft height, which depends on all defined
 * tools' heights. Tools name their material by text, so the link is looked up and can be missing.
 * SetActiveToolLibrary connects one library to the context's hooks, which reach it through a
 * shared atomic pointer.
 */
#include "core/machine/CToolLibrary.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <strings.h>

#include "core/base/ProfileRoutines.h"
#include "core/context/MachineContextSetup.h"
#include "platform/Profile.h"

// Only tools 0 and 1 have sections here. The loader goes by kLibraryTools rather than by
// ToolCount, and the tools without a section come out undefined.
const char* const kStartingToolLibrary =
    "[ToolMaterials]\r\nToolMaterialCount=2\r\n\r\n"
    "[Material01]\r\nName=High Speed Steel\r\nCategory=0\r\nFactor=1\r\n\r\n"
    "[Material02]\r\nName=Carbide\r\nCategory=1\r\nFactor=1\r\n\r\n"
    "[Tools]\r\nToolCount=20\r\nShaftHeight=1\r\n\r\n"
    "[Tool00]\r\nType=1\r\nMatl=High Speed Steel\r\nDesc=None/Reference\r\nDiam=0.125\r\nDiamOffset=0\r\n"
    "Height=0\r\nStation=0\r\nTeeth=4\r\nExtra1=0\r\nExtra2=0\r\n\r\n"
    "[Tool01]\r\nType=1\r\nMatl=High Speed Steel\r\nDesc=Tool #1\r\nDiam=0.125\r\nDiamOffset=0\r\n"
    "Height=0.5\r\nStation=1\r\nTeeth=4\r\nExtra1=0\r\nExtra2=0\r\n";

namespace {

template <typename T>
T& At(const std::vector<std::unique_ptr<T>>& items, int i) {
    // An empty slot is refused like a bad index, so callers always get a reference to a real
    // object.
    if (i < 0 || i >= static_cast<int>(items.size()) || !items[static_cast<std::size_t>(i)]) {
        throw std::invalid_argument("tool library index out of range");
    }
    return *items[static_cast<std::size_t>(i)];
}

}  // namespace

CToolLibrary& CToolLibrary::operator=(const CToolLibrary& other) {
    // Clearing the lists would otherwise empty the source as well. The copy makes new objects, so
    // references to this library's former tools and materials end here.
    if (this == &other) return *this;
    tools_.clear();
    materials_.clear();
    for (const auto& t : other.tools_) tools_.push_back(std::make_unique<CTool>(*t));
    for (const auto& m : other.materials_) materials_.push_back(std::make_unique<ToolMaterial>(*m));
    effectiveShaftHeight_ = other.effectiveShaftHeight_;
    shaftHeight_ = other.shaftHeight_;
    return *this;
}

CTool& CToolLibrary::GetTool(int i) { return At(tools_, i); }
const CTool& CToolLibrary::GetTool(int i) const { return At(tools_, i); }
ToolMaterial& CToolLibrary::GetMaterial(int i) { return At(materials_, i); }
const ToolMaterial& CToolLibrary::GetMaterial(int i) const { return At(materials_, i); }

ToolMaterial* CToolLibrary::FindMaterial(const std::string& name) {
    for (const auto& m : materials_) {
        // Case is ignored, so "carbide" finds "Carbide". If names repeat, the first one wins.
        if (strcasecmp(m->name.c_str(), name.c_str()) == 0) return m.get();
    }
    return nullptr;
}

int CToolLibrary::AddMaterial(std::unique_ptr<ToolMaterial> material) {
    // The material is taken over by value, so a refused one is freed on return.
    if (!material || FindMaterial(material->name)) return 0;
    materials_.push_back(std::move(material));
    return 1;
}

void CToolLibrary::SetMaterials(const std::vector<ToolMaterial>& materials) {
    // Records that stay within the new size keep their addresses and only change content. Added
    // slots start out null and are filled in the loop.
    materials_.resize(materials.size());
    for (std::size_t i = 0; i < materials.size(); ++i) {
        if (!materials_[i]) materials_[i] = std::make_unique<ToolMaterial>();
        *materials_[i] = materials[i];
    }
}

int CToolLibrary::CheckMaterials() {
    // The result is a bit set: 1 for an empty material list, 2 for a defined tool whose material
    // is not found. An empty list with one defined tool gives 3.
    int result = materials_.empty() ? 1 : 0;
    for (const auto& t : tools_) {
        if (t->IsDefined() && !FindMaterial(t->material)) {
            result |= 2;
            break;
        }
    }
    return result;
}

double CToolLibrary::UpdateShaftHeight() {
    double lowest = 1e9;
    for (const auto& t : tools_) {
        if (t->IsDefined()) lowest = std::min(lowest, t->height);
    }
    // A tool with a negative height raises the result by that amount: shaft height 1 and a lowest
    // tool of -0.25 give 1.25. With no negative height, or no defined tool at all, the plain shaft
    // height stands.
    effectiveShaftHeight_ = lowest < 0 ? shaftHeight_ - lowest : shaftHeight_;
    return effectiveShaftHeight_;
}

int CToolLibrary::SetToolHeight(int i, double height) {
    // Tool 0 is refused because it is the reference the other heights are measured against, and
    // its own height stays 0.
    if (i < 1 || i >= ToolCount() || !tools_[static_cast<std::size_t>(i)]->IsDefined()) return 0;
    tools_[static_cast<std::size_t>(i)]->height = height;
    // The new height may be the lowest, or may replace the one that was.
    UpdateShaftHeight();
    return 1;
}

int CToolLibrary::SetToolCount(int n) {
    // All existing tools are dropped, not just the surplus ones, so the new list holds undefined
    // tools only and earlier references become invalid.
    tools_.clear();
    for (int i = 0; i < n; ++i) tools_.push_back(std::make_unique<CTool>());
    return 1;
}

int CToolLibrary::FixReferenceTool() {
    if (tools_.empty()) return 0;
    CTool& tool = *tools_[0];
    if (tool.IsDefined()) {
        // A defined reference tool keeps its type, material and diameter; only station, height
        // and, further down, the description are forced.
        tool.station = 0;
        tool.height = 0;
    } else {
        // A fresh INI has no material yet: the reference tool still gets a name, and the start-up's
        // check still finds the material list empty and adds the record itself.
        const std::string material = materials_.empty() ? ToolText(kTextHighSpeedSteel) : materials_[0]->name;
        tool.Set(kToolEndMill, material, {}, 0.25, 0, 0, 0, 1, 0, 0);
    }
    tool.description = ToolText(kTextReferenceTool);
    return 1;
}

double CToolLibrary::HeightInForce(int tool) const {
    // The tool named by MeasuredTool() counts as height 0, whatever height is stored for it.
    // Numbers outside the library give 0 as well.
    if (tool < 0 || tool >= ToolCount() || tool == MeasuredTool()) return 0;
    return tools_[static_cast<std::size_t>(tool)]->height;
}

void CToolLibrary::ToolOffsetVector(int tool, double* out) const {
    // Writes four values, so the caller's array must have room for them. Only the third one
    // carries the height.
    for (int i = 0; i < 4; ++i) out[i] = 0;
    out[2] = HeightInForce(tool);
}

double CToolLibrary::ToolDiameterOffset(int tool) const {
    if (tool < 0 || tool >= ToolCount()) return 0;
    return tools_[static_cast<std::size_t>(tool)]->diameterOffset;
}

int LoadToolLibrary(CToolLibrary* library, const std::filesystem::path& path) {
    const plat::Profile file(path);
    const int count = std::max(0, file.GetInt("ToolMaterials", "ToolMaterialCount", 0));
    // Far more materials than any shop keeps is a damaged count; read the sections that exist.
    for (int k = 1; k <= count; ++k) {
        // Material sections count from 1, tool sections from 0. Up to 99 the count is followed
        // even where a section is missing, which gives a material with an empty name; from 100 on,
        // the first section without a name ends the loop.
        const std::string section = NumberedName("Material%02d", k);
        if (k > 99 && !file.HasKey(section, "Name")) break;
        auto material = std::make_unique<ToolMaterial>();
        material->name = file.GetString(section, "Name");
        const int category = file.GetInt(section, "Category", 0);
        // Any category other than 0 or 1 is read as 0.
        material->category = category == 0 || category == 1 ? category : 0;
        material->factor = file.GetDouble(section, "Factor", 1);
        library->materials_.push_back(std::move(material));
    }
    library->shaftHeight_ = file.GetDouble("Tools", "ShaftHeight", 1);
    library->SetToolCount(kLibraryTools);
    for (int i = 0; i < kLibraryTools; ++i) library->tools_[static_cast<std::size_t>(i)]->Load(file, NumberedName("Tool%02d", i));
    // Comes after all tools are read, since the file may hold another height for tool 0, and
    // before the shaft height, which takes tool 0 into account.
    library->FixReferenceTool();
    library->UpdateShaftHeight();
    return 1;
}

int SaveToolLibrary(const CToolLibrary* library, const std::filesystem::path& path) {
    plat::ProfileBatch batch;
    batch.WriteInt("ToolMaterials", "ToolMaterialCount", library->MaterialCount());
    batch.WriteDouble("Tools", "ShaftHeight", library->ShaftHeight());
    for (int k = 0; k < library->MaterialCount(); ++k) {
        const ToolMaterial& m = library->GetMaterial(k);
        const std::string section = NumberedName("Material%02d", k + 1);
        batch.WriteString(section, "Name", m.name).WriteInt(section, "Category", m.category).WriteDouble(section, "Factor", m.factor);
    }
    batch.WriteInt("Tools", "ToolCount", library->ToolCount());
    for (int i = 0; i < library->ToolCount(); ++i) library->GetTool(i).Save(batch, NumberedName("Tool%02d", i));
    plat::Profile file(path);
    // Everything above was only collected; the file is written in this one step, whose outcome is
    // the result.
    return file.Apply(batch) ? 1 : 0;
}

namespace {

std::atomic<CToolLibrary*> g_active{nullptr};

const CTool* ActiveTool(int n) {
    CToolLibrary* library = g_active.load();
    // A null result covers both no active library and a number outside it; the hooks below turn it
    // into 0.
    if (!library || n < 0 || n >= library->ToolCount()) return nullptr;
    return &library->GetTool(n);
}

}  // namespace

void SetActiveToolLibrary(CToolLibrary* library) {
    // Only the pointer is kept, so the library must stay alive until another one or null is set
    // here.
    g_active.store(library);
    ContextExtensions& ext = GetContextExtensions();
    if (!library) {
        ext.isToolDefined = nullptr;
        ext.toolStation = nullptr;
        ext.toolHeight = nullptr;
        ext.toolDiameter = nullptr;
        ext.toolDiameterOffset = nullptr;
        ext.toolType = nullptr;
        ext.toolCount = nullptr;
        return;
    }
    // The hooks capture nothing and read g_active on each call, so they follow a change of library
    // by themselves.
    ext.isToolDefined = [](int n) { const CTool* t = ActiveTool(n); return t && t->IsDefined() ? 1 : 0; };
    ext.toolStation = [](int n) { const CTool* t = ActiveTool(n); return t ? t->station : 0; };
    // Goes through HeightInForce and not the stored field, so the measured tool reports 0 here
    // too.
    ext.toolHeight = [](int n) { CToolLibrary* l = g_active.load(); return l ? l->HeightInForce(n) : 0.0; };
    ext.toolDiameter = [](int n) { const CTool* t = ActiveTool(n); return t ? t->diameter : 0.0; };
    ext.toolDiameterOffset = [](int n) { const CTool* t = ActiveTool(n); return t ? t->diameterOffset : 0.0; };
    ext.toolType = [](int n) { const CTool* t = ActiveTool(n); return t ? t->type : 0; };
    ext.toolCount = [] { CToolLibrary* l = g_active.load(); return l ? l->ToolCount() : 0; };
}

CToolLibrary* GetActiveToolLibrary() { return g_active.load(); }
