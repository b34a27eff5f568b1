#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <wx/arrstr.h>
#include <wx/translation.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <utility>

extern char** environ;

TempDir::TempDir()
{
    fs::path base = fs::path(ProjectBinaryDir()) / "test-tmp";
    fs::create_directories(base);
    std::string pattern = (base / "t-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Make everything writable again so a test that removed permissions cannot leave litter.
    for (auto it = fs::recursive_directory_iterator(m_path, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_symlink())
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_path, ec);
}

ReadOnlyFolder::ReadOnlyFolder(fs::path path) : m_path(std::move(path))
{
    std::error_code ec;
    fs::create_directories(m_path, ec);
    if (::geteuid() == 0) {
        m_mounted = ::mount(m_path.c_str(), m_path.c_str(), nullptr, MS_BIND, nullptr) == 0;
        m_ready = m_mounted &&
                  ::mount(nullptr, m_path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0 &&
                  ::access(m_path.c_str(), W_OK) != 0;
        return;
    }
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace, ec);
    m_ready = !ec && ::access(m_path.c_str(), W_OK) != 0;
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    std::error_code ec;
    if (m_mounted)
        ::umount2(m_path.c_str(), MNT_DETACH);
    else
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
}

SandboxHome::SandboxHome()
{
    const std::pair<const char*, const char*> vars[] = {
        {"HOME", ""}, {"XDG_DATA_HOME", ".local/share"}, {"XDG_CONFIG_HOME", ".config"},
        {"XDG_CACHE_HOME", ".cache"}, {"TMPDIR", "tmp"}};
    for (const auto& [name, sub] : vars) {
        const char* old = std::getenv(name);
        m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        fs::path value = m_dir.Path() / sub;
        fs::create_directories(value);
        setenv(name, value.string().c_str(), 1);
    }
}

SandboxHome::~SandboxHome()
{
    for (const auto& [name, value] : m_saved) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

ScopedEnvironment::ScopedEnvironment(const char* name, const std::string& value) : m_name(name)
{
    if (const char* old = std::getenv(name))
        m_saved = old;
    setenv(name, value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (m_saved)
        setenv(m_name.c_str(), m_saved->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

void WriteFile(const fs::path& path, const std::string& content)
{
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string NestedXml(const std::string& root, std::size_t depth)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">";
    xml.reserve(xml.size() + depth * 7 + root.size() + 3);
    for (std::size_t i = 0; i < depth; ++i)
        xml += "<a>";
    for (std::size_t i = 0; i < depth; ++i)
        xml += "</a>";
    return xml + "</" + root + ">\n";
}

std::string RandomBytes(std::size_t size, std::uint32_t seed)
{
    std::mt19937 gen(seed);
    std::string out(size, '\0');
    for (auto& c : out)
        c = static_cast<char>(gen() & 0xFF);
    return out;
}

void WriteTree(const fs::path& root, const TestTree& tree)
{
    fs::create_directories(root);
    for (const auto& [rel, content] : tree) {
        if (!rel.empty() && rel.back() == '/')
            fs::create_directories(root / rel);
        else
            WriteFile(root / rel, content);
    }
}

TestTree ReadTree(const fs::path& root)
{
    TestTree tree;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = fs::relative(it->path(), root).generic_string();
        if (it->is_directory()) {
            if (fs::is_empty(it->path()))
                tree[rel + "/"] = "";
        } else {
            tree[rel] = ReadFile(it->path());
        }
    }
    return tree;
}

void ExpectTree(const fs::path& root, const TestTree& expected)
{
    const TestTree actual = ReadTree(root);
    for (const auto& [rel, content] : expected) {
        auto it = actual.find(rel);
        if (it == actual.end()) {
            ADD_FAILURE() << "missing: " << rel;
            continue;
        }
        EXPECT_TRUE(it->second == content) << "content differs: " << rel << " (" << it->second.size()
                                           << " bytes, expected " << content.size() << ")";
    }
    for (const auto& [rel, content] : actual)
        EXPECT_TRUE(expected.count(rel)) << "unexpected: " << rel;
}

ToolResult RunTool(const std::vector<std::string>& argv, const std::string& input)
{
    ToolResult result;
    // Close-on-exec: a program another thread starts meanwhile must not hold an end of these
    // pipes, or two tools run at once can each wait for the end of input the other holds.
    int outPipe[2], inPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0)
        return result;
    if (pipe2(inPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // nor anything else this process has open
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(inPipe[0]);
    if (rc != 0) {
        close(outPipe[0]);
        close(inPipe[1]);
        result.output = "cannot start " + argv[0];
        return result;
    }
    if (!input.empty()) {
        ssize_t ignored = write(inPipe[1], input.data(), input.size());
        (void)ignored;
    }
    close(inPipe[1]);
    char buf[65536];
    ssize_t n;
    while ((n = read(outPipe[0], buf, sizeof buf)) > 0)
        result.output.append(buf, static_cast<std::size_t>(n));
    close(outPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool HaveTool(const std::string& name)
{
    return RunTool({"sh", "-c", "command -v \"$0\" >/dev/null", name}).exitCode == 0;
}

std::string Python()
{
    return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

DebugLogFile::DebugLogFile() : m_path(m_dir / "debug.log")
{
    if (const char* old = std::getenv("HARBELL_DEBUG_LOG"))
        m_saved = old;
    setenv("HARBELL_DEBUG_LOG", m_path.c_str(), 1);
}

DebugLogFile::~DebugLogFile()
{
    if (m_saved)
        setenv("HARBELL_DEBUG_LOG", m_saved->c_str(), 1);
    else
        unsetenv("HARBELL_DEBUG_LOG");
}

std::string DebugLogFile::Text() const
{
    return fs::exists(m_path) ? ReadFile(m_path) : std::string();
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    m_ok = getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
    m_oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_saved;
    limit.rlim_cur = bytes;
    m_ok = m_ok && setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_saved);
    signal(SIGXFSZ, m_oldHandler);
}

namespace {

// Capabilities are a per-thread attribute; glibc offers no wrapper without libcap.
bool ThreadCapabilities(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3], bool set)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

constexpr std::uint32_t kPermissionOverrides =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);  // both below 32: word 0

}  // namespace

ScopedNoPermissionOverride::ScopedNoPermissionOverride()
{
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (!ThreadCapabilities(data, false))
        throw std::runtime_error("capget failed");
    m_savedEffective = data[0].effective;
    if ((data[0].effective & kPermissionOverrides) == 0)
        return;
    data[0].effective &= ~kPermissionOverrides;
    if (!ThreadCapabilities(data, true))
        throw std::runtime_error("capset failed");
    m_changed = true;
}

ScopedNoPermissionOverride::~ScopedNoPermissionOverride()
{
    if (!m_changed)
        return;
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (ThreadCapabilities(data, false)) {
        data[0].effective = m_savedEffective;
        ThreadCapabilities(data, true);  // still permitted, so this cannot be refused
    }
}

void WriteUnreadableFile(const fs::path& path, const std::string& content)
{
    WriteFile(path, content);
    fs::permissions(path, fs::perms::none);
}

namespace {

// A compiled message catalogue (.mo) holding `texts` and the header naming UTF-8.
std::string CompiledCatalogue(std::map<std::string, std::string> texts)
{
    texts.emplace("", "Content-Type: text/plain; charset=UTF-8\n");  // unless the caller gives a header
    const auto count = static_cast<std::uint32_t>(texts.size());
    std::string tables(28 + 16 * static_cast<std::size_t>(count), '\0');
    std::string strings;
    const auto put = [&tables](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            tables[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    };
    const std::uint32_t originals = 28;
    const std::uint32_t translations = originals + 8 * count;
    const auto stringsStart = static_cast<std::uint32_t>(tables.size());
    put(0, 0x950412de);
    put(8, count);
    put(12, originals);
    put(16, translations);
    put(24, stringsStart);  // no hash table
    std::size_t index = 0;
    for (const auto& [english, shown] : texts) {
        put(originals + 8 * index, static_cast<std::uint32_t>(english.size()));
        put(originals + 8 * index + 4, stringsStart + static_cast<std::uint32_t>(strings.size()));
        strings += english + '\0';
        ++index;
    }
    index = 0;
    for (const auto& [english, shown] : texts) {
        put(translations + 8 * index, static_cast<std::uint32_t>(shown.size()));
        put(translations + 8 * index + 4, stringsStart + static_cast<std::uint32_t>(strings.size()));
        strings += shown + '\0';
        ++index;
    }
    return tables + strings;
}

class MemoryCatalogueLoader final : public wxTranslationsLoader {
public:
    explicit MemoryCatalogueLoader(std::string data) : m_data(std::move(data)) {}
    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString&) override
    {
        return wxMsgCatalog::CreateFromData(wxScopedCharBuffer::CreateNonOwned(m_data.data(), m_data.size()), domain);
    }
    wxArrayString GetAvailableTranslations(const wxString&) const override
    {
        wxArrayString languages;
        languages.push_back("de");
        return languages;
    }

private:
    std::string m_data;
};

}  // namespace

ScopedTranslations::ScopedTranslations(const std::map<std::string, std::string>& texts)
{
    auto* translations = new wxTranslations;
    translations->SetLoader(new MemoryCatalogueLoader(CompiledCatalogue(texts)));
    translations->SetLanguage("de");
    translations->AddCatalog("harbell");
    wxTranslations::Set(translations);
}

ScopedTranslations::~ScopedTranslations()
{
    wxTranslations::Set(nullptr);
}
