#include "core/jobs/CommandText.h"

#include <filesystem>
#include <system_error>

#include "core/common/Utf8.h"

namespace {

const wxString kDestinationPlaceholder = wxT("-hbdestination");
const wxString kFilePlaceholder = wxT("-hbfile");

bool IsWordBreak(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

std::vector<wxString> SplitCommandWords(const wxString& text)
{
    std::vector<wxString> words;
    wxString word;
    bool inWord = false;
    bool quoted = false;
    for (wxUniChar c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && IsWordBreak(c)) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

wxString ReplacePlaceholders(const wxString& word, const wxString& destination,
                             const std::optional<wxString>& backupFile)
{
    wxString out;
    size_t i = 0;
    while (i < word.length()) {
        if (word.compare(i, kDestinationPlaceholder.length(), kDestinationPlaceholder) == 0) {
            out += destination;
            i += kDestinationPlaceholder.length();
        } else if (backupFile && word.compare(i, kFilePlaceholder.length(), kFilePlaceholder) == 0) {
            out += *backupFile;
            i += kFilePlaceholder.length();
        } else {
            out += word[i];
            ++i;
        }
    }
    return out;
}

std::optional<ActionCommand> BuildCommandLine(const wxString& commandText, const wxString& destination,
                                            const std::optional<wxString>& backupFile)
{
    const bool hasPlaceholder = commandText.Contains(kDestinationPlaceholder) ||
                                (backupFile && commandText.Contains(kFilePlaceholder));
    if (!hasPlaceholder && !commandText.empty()) {
        std::error_code error;
        if (std::filesystem::exists(ToFsPath(commandText), error))
            return ActionCommand{commandText.utf8_string(), {}, true};
    }
    const std::vector<wxString> words = SplitCommandWords(commandText);
    if (words.empty())
        return std::nullopt;
    ActionCommand line;
    line.Program = ReplacePlaceholders(words[0], destination, backupFile).utf8_string();
    for (size_t i = 1; i < words.size(); ++i)
        line.Arguments.push_back(ReplacePlaceholders(words[i], destination, backupFile).utf8_string());
    line.OpenAsItem = line.Arguments.empty();
    if (line.Program.empty())
        return std::nullopt;
    return line;
}
