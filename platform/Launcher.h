#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Service.h"

struct ProcessResult {
    bool started = false;       // false: the program could not be started
    bool timedOut = false;      // killed after the time limit
    int exitCode = -1;          // valid when started and not timed out
    std::string output;         // standard output and error, in order
};

// Starting programs and documents. Never goes through a shell: arguments are an
// argument vector and a document or folder is handed to the desktop's opener as
// one argument. Any thread.
class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts `program` with `args` and returns without waiting. False when it could not be started.
    virtual bool Start(const std::string& program, const std::vector<std::string>& args) = 0;
    // Runs `program` with `args`, collects its output and waits for it, at most `limit`.
    virtual ProcessResult Run(const std::string& program, const std::vector<std::string>& args,
                              std::chrono::milliseconds limit) = 0;
    // Opens one file, program, document or folder: an executable file is started,
    // anything else goes to the desktop's default handler. False when nothing could be started.
    virtual bool Open(const std::string& target) = 0;
    // Hands a document to the desktop's default handler and, once the handler has ended,
    // tells `ended` whether it opened the document (false: no program for it, a missing
    // file, no handler at all). `ended` is called once, on a worker thread or at once.
    virtual void OpenDocument(const std::string& document, std::function<void(bool opened)> ended) = 0;
    // Shows a file in its folder (the folder itself is opened where selection is not possible).
    virtual bool ShowInFolder(const std::string& file) = 0;
    static Launcher& Get() { return Service<Launcher>::Get(); }
};

// posix_spawn with an argument vector (a program without '/' is looked up on PATH);
// xdg-open for documents and folders. Children get /dev/null as input and none of this
// process's other descriptors.
//  - Start: the child runs in a session of its own and is reaped in the background, so
//    it leaves no zombie and outlives this process.
//  - Run: the child leads a process group; on the time limit the whole group is killed.
//    Run returns when the child ends, even when something it left behind still holds the
//    output open. Output beyond kMaxOutput bytes is read and dropped. A child killed by
//    a signal has exitCode 128 + the signal number.
//  - Open: an executable regular file is started without arguments (when it cannot be
//    executed, it goes to xdg-open like a document); an absolute path that does not exist
//    is false; any other text goes to xdg-open as its one argument ("./" put before a
//    text that starts with '-', so it cannot read as an option).
//  - OpenDocument: xdg-open with the document as its one argument; opened when it exits
//    with status 0. Without a desktop, xdg-open may run the viewer itself and end with it.
//  - ShowInFolder: asks the file manager to show the file selected
//    (org.freedesktop.FileManager1.ShowItems); where none answers, opens the folder that
//    holds the file. False when that folder is missing.
class PosixLauncher final : public Launcher {
public:
    bool Start(const std::string& program, const std::vector<std::string>& args) override;
    ProcessResult Run(const std::string& program, const std::vector<std::string>& args,
                      std::chrono::milliseconds limit) override;
    bool Open(const std::string& target) override;
    void OpenDocument(const std::string& document, std::function<void(bool opened)> ended) override;
    bool ShowInFolder(const std::string& file) override;

    static constexpr std::size_t kMaxOutput = 16u << 20;
    static constexpr const char* kOpener = "xdg-open";
};
