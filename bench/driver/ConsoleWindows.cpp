#include "bench/driver/ConsoleWindows.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex& ConsoleLock()
{
    static std::mutex lock;
    return lock;
}

}  // namespace

void PrintConsoleLine(const wxString& prefix, const wxString& text)
{
    const std::string line = ("[" + prefix + "] " + text + "\n").utf8_string();
    std::lock_guard<std::mutex> guard(ConsoleLock());
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

void ConsoleRunWindow::SetTitle(const wxString& title)
{
    m_Title = title;
}

std::shared_ptr<RunListener> ConsoleRunWindow::Follow(std::shared_ptr<Run>)
{
    return std::make_shared<ConsoleRunReporter>(m_Title);
}

void ConsoleRunReporter::OnLine(const Run&, const wxString& text, bool shown, LineMark)
{
    if (shown)
        PrintConsoleLine(m_Title, text);
}

void ConsoleRunReporter::OnSummaryText(const Run&, const wxString& text)
{
    PrintConsoleLine(m_Title, text);
}

void ConsoleTestWindow::SetTitle(const wxString& title)
{
    m_Title = title;
}

void ConsoleTestWindow::AddHeaderLine(const wxString& text, bool asRow)
{
    if (asRow)
        PrintConsoleLine(m_Title, text);
}

void ConsoleTestWindow::AddResultLine(const wxString& text, bool success)
{
    if (!success)
        PrintConsoleLine(m_Title, text);
}

void ConsoleTestWindow::QueueText(const wxString& text)
{
    PrintConsoleLine(m_Title, text);
}

void ConsoleUploadWindow::SetTitle(const wxString& title)
{
    m_Title = title;
}

void ConsoleUploadWindow::SetCompleted(const wxString& statusText, bool)
{
    PrintConsoleLine(m_Title, statusText);
}

RunProgressWindow* ConsoleWindowFactory::CreateBackupDialog(const wxString& title, const wxString&)
{
    return new ConsoleRunWindow(title);
}

RunProgressWindow* ConsoleWindowFactory::CreateRestoreDialog(const wxString& title, const wxString&)
{
    return new ConsoleRunWindow(title);
}

TestProgressWindow* ConsoleWindowFactory::CreateTestDialog(const wxString& title, const wxString&, const wxString&)
{
    return new ConsoleTestWindow(title);
}

UploadProgressWindow* ConsoleWindowFactory::CreateUploadDialog(const wxString& title)
{
    return new ConsoleUploadWindow(title);
}
