#include "core/app/HelpPages.h"

#include <cstdlib>

#include <wx/filename.h>

#include "core/common/Constants.h"
#include "core/common/Utf8.h"
#include "platform/ProgramFolder.h"

namespace {

// A configured page, or "" when the variable is unset or names no web page (a path or
// another scheme would be handed to the desktop to run or open as a file).
std::string ConfiguredPage(const char* variable)
{
    const char* value = std::getenv(variable);
    if (!value)
        return {};
    const std::string address = value;
    const bool web = address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0;
    return web && address.find_first_of(" \t\r\n") == std::string::npos ? address : std::string();
}

std::string PageOrGuide(const char* variable, const char* sitePage)
{
    if (std::string page = ConfiguredPage(variable); !page.empty())
        return page;
    if (SiteAddressIsSet)
        return sitePage;
    return GuideAddress(GuideSection::GettingHelp);
}

}  // namespace

std::string GuideFile()
{
    return GetProgramFilesFolder() + "guide/index.html";
}

std::string GuideAddress(GuideSection section)
{
    std::string address = wxFileName::FileNameToURL(wxFileName(FromFsBytes(GuideFile()))).utf8_string();
    switch (section) {
    case GuideSection::Contents: break;
    case GuideSection::Questions: address += "#faq"; break;
    case GuideSection::GettingHelp: address += "#help"; break;
    }
    return address;
}

std::string SupportAddress()
{
    return PageOrGuide("HARBELL_SUPPORT_ADDRESS", SupportPageAddress);
}

std::string FeedbackAddress()
{
    return PageOrGuide("HARBELL_FEEDBACK_ADDRESS", FeedbackPageAddress);
}
