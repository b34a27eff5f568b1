#pragma once

#include <string>

// Where the Help ribbon's buttons and F1 lead. The user guide ships beside the program
// ("guide/index.html"); Online Support and Submit Feedback go to a page of the maker's
// site only when one is configured: HARBELL_SUPPORT_ADDRESS / HARBELL_FEEDBACK_ADDRESS
// (http or https), else the site's own page when the build names a site. Without either
// they lead to the guide's "Getting help" section. Any thread; reads the environment.
enum class GuideSection { Contents, Questions, GettingHelp };

std::string GuideFile();                                   // the guide's path
std::string GuideAddress(GuideSection section);            // its file:// URL, with the section's anchor
std::string SupportAddress();
std::string FeedbackAddress();
