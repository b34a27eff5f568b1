// The questions a restore asks in windows, with the texts of the restore's kind.

#include <gtest/gtest.h>

#include <wx/msgdlg.h>
#include <wx/testing.h>

#include "interface/app/WindowPrompts.h"
#include "tests/interface/GuiTestSupport.h"

namespace restore_prompts {

// A message box: its heading and extended text kept, answered with `answer`.
class ReadMessage : public wxExpectModalBase<wxMessageDialog> {
public:
    ReadMessage(int answer, wxString* heading, wxString* extended, wxString* caption, long* style)
        : m_Answer(answer), m_Heading(heading), m_Extended(extended), m_Caption(caption), m_Style(style)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_Heading = dialog->GetMessage();
        *m_Extended = dialog->GetExtendedMessage();
        *m_Caption = dialog->GetCaption();
        *m_Style = dialog->GetMessageDialogStyle();
        return m_Answer;
    }

private:
    int m_Answer;
    wxString* m_Heading;
    wxString* m_Extended;
    wxString* m_Caption;
    long* m_Style;
};

}  // namespace restore_prompts

TEST(RestorePromptsTest, ACanceledRestoreAsksUnderItsKindsHeading)
{
    ASSERT_NE(gui::Frame(), nullptr);
    WindowRestorePrompts prompts;
    struct Case {
        const char* heading;  // empty: a full restore's question
        int answer;
    };
    const Case cases[] = {
        {"Differential backup restore canceled.", wxID_YES},
        {"Incremental backup restore canceled.", wxID_NO},
        {"", wxID_YES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        wxString heading, extended, caption;
        long style = 0;
        bool yes = false;
        const wxString chain = c.heading;
        wxTEST_DIALOG(yes = chain.empty() ? prompts.AskDeletePartialFiles("/restored/Job/")
                                          : prompts.AskDeleteCanceledChain("/restored/Job/", chain),
                      restore_prompts::ReadMessage(c.answer, &heading, &extended, &caption, &style));
        EXPECT_EQ(heading, chain.empty() ? wxString("Restore canceled.") : chain);
        EXPECT_EQ(extended, "Delete any partially restored files?");
        EXPECT_EQ(caption, " ");
        EXPECT_EQ(style & (wxYES_NO | wxCANCEL | wxOK | wxICON_MASK), wxYES_NO | wxICON_ERROR);
        EXPECT_TRUE(style & wxCENTRE);
        EXPECT_EQ(yes, c.answer == wxID_YES);
    }
}
