#include "core/reports/FontRegistry.h"

#include <filesystem>
#include <string_view>
#include <utility>

#include <fontconfig/fontconfig.h>

#include "core/common/DebugLog.h"
#include "core/common/Utf8.h"
#include "platform/Service.h"

namespace {

// Faces that may stand in for a name the program's documents use. The task log asks for
// "Alice-Regular", which no distribution packages; DejaVu Serif is freely licensed, ships
// an italic and covers most scripts, so the build places it in the program's "Fonts".
const std::multimap<std::string, std::string> kStandIns = {
    {"Alice-Regular", "DejaVuSerif"},
};

constexpr char kFallbackFamily[] = "Sans";

// Pango asks for the generic family "emoji" for emoji runs, which the system's rules give
// to a colour font first (and matching prefers colour over the family named): the
// documents' symbol family goes in front, and colour is not asked for.
constexpr char kEmojiRule[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="pattern">
    <test name="family"><string>emoji</string></test>
    <edit name="family" mode="prepend_first" binding="strong"><string>Symbola</string></edit>
    <edit name="color" mode="assign" binding="strong"><bool>false</bool></edit>
  </match>
</fontconfig>
)";

std::string PatternString(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value)
        return std::string();
    return reinterpret_cast<const char*>(value);
}

}  // namespace

template <>
FontRegistry& Service<FontRegistry>::Default()
{
    // Never destroyed: log threads may still render while the process exits.
    static FontRegistry* registry = new FontRegistry();
    return *registry;
}

FontRegistry& FontRegistry::Get()
{
    return Service<FontRegistry>::Get();
}

FontRegistry::FontRegistry()
{
    // A private configuration: the system's fonts plus ours, without touching the one the
    // windows use.
    m_config = FcInitLoadConfigAndFonts();
    static_assert(std::string_view(FontRegistry::kSymbolFamily) == "Symbola", "the rule names the symbol family");
    if (m_config && !FcConfigParseAndLoadFromMemory(m_config, reinterpret_cast<const FcChar8*>(kEmojiRule), FcFalse))
        HB_LOG_DEBUG("The emoji rule of the document fonts was not taken");
}

bool FontRegistry::RegisterFontDirectory(const wxString& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(ToFsPath(folder), error);
    if (error) {
        HB_LOG_DEBUG(wxString::Format("The font folder \"%s\" cannot be read", folder));
        return false;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_config)
        return false;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        std::error_code kindError;
        if (!it->is_regular_file(kindError))
            continue;
        const std::string file = it->path().native();
        if (!m_files.insert(file).second)
            continue;
        FcFontSet* before = FcConfigGetFonts(m_config, FcSetApplication);
        const int known = before ? before->nfont : 0;
        if (!FcConfigAppFontAddFile(m_config, reinterpret_cast<const FcChar8*>(file.c_str())))
            continue;  // not a font file
        FcFontSet* after = FcConfigGetFonts(m_config, FcSetApplication);
        for (int i = known; after && i < after->nfont; ++i) {
            const std::string postScript = PatternString(after->fonts[i], FC_POSTSCRIPT_NAME);
            const std::string family = PatternString(after->fonts[i], FC_FAMILY);
            if (!postScript.empty() && !family.empty())
                m_familyByPostScriptName.emplace(postScript, family);
        }
    }
    return true;
}

std::string FontRegistry::ResolveFamily(const std::string& name) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (const auto it = m_familyByPostScriptName.find(name); it != m_familyByPostScriptName.end())
        return it->second;
    const auto [first, last] = kStandIns.equal_range(name);
    for (auto standIn = first; standIn != last; ++standIn)
        if (const auto it = m_familyByPostScriptName.find(standIn->second); it != m_familyByPostScriptName.end())
            return it->second;
    return kFallbackFamily;
}

bool FontRegistry::IsRegistered(const std::string& name) const
{
    return ResolveFamily(name) != kFallbackFamily;
}

FcConfig* FontRegistry::Config() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_config ? FcConfigReference(m_config) : nullptr;
}
