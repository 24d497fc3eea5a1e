/*
 * Keeps a few generated files and copied icons under m_dataHome, plus one line of mimeapps.list
 * under m_configHome, in step with the running program. UseUserFolders fills those two folders (a
 * caller may also set them directly) and has to come before Register or Unregister, which refuse
 * to work while either is empty. Both build their texts in memory, pass each target through
 * WriteIfDifferent or RemoveIfPresent, and let those append real changes to m_changed. How far
 * that list grew at each stage then decides which cache tools RefreshCaches hands to m_runTool.
 */
#include "app/CVexloraDesktop.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

// Handed to posix_spawnp so that the tools inherit the program's whole environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultsSection = "[Default Applications]";
// Each size is used twice in Icons: in the source file's name and in the target folder's name, so
// a size added here needs a picture in m_art as well.
const int kIconSizes[] = {16, 32, 48, 256};

// Returns false and leaves out untouched when the file cannot be opened, which lets callers tell a
// missing file from an empty one. Reaching the end of the file is normal; only a read error (bad)
// counts as failure.
bool ReadFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The carriage return is in the set because Lines splits at "\n" alone and leaves it on lines that
// end in "\r\n". Inner blanks stay: " a b\r" gives first = 1 and last = 3, so three characters, "a
// b". A line feed is not trimmed.
std::string Trim(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// Ends every line with a line feed, even where the source text had none after its last: "a\nb"
// comes back as "a\nb\n". The callers therefore return the original text, not a rejoined one, when
// they changed nothing. No lines at all give an empty string.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

bool IsSection(const std::string& line) {
    const std::string t = Trim(line);
    return !t.empty() && t.front() == '[';
}

// The key of a "key=value" line, else empty.
std::string KeyOf(const std::string& line, std::string* value = nullptr) {
    // The first '=' divides the line, so "a = b=c" has the key "a" and the value "b=c". A header
    // such as "[x=y]" is no entry although it contains one. On an empty return value is left as it
    // was.
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos || IsSection(line))
        return {};
    if (value)
        *value = Trim(line.substr(eq + 1));
    return Trim(line.substr(0, eq));
}

// [first, end) of the lines of the defaults section (after its header); first == npos when
// the section is missing.
std::pair<std::size_t, std::size_t> DefaultsRange(const std::vector<std::string>& lines) {
    // Takes the first section with this header and stops at the next header or the end of the
    // text. With the header at index 0, two entries and another header at 3, the result is {1, 3}.
    // A found first is at least 1, so first - 1 is always the header line.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (Trim(lines[i]) != kDefaultsSection)
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && !IsSection(lines[end]))
            ++end;
        return {i + 1, end};
    }
    return {std::string::npos, 0};
}

// Escapes for a desktop-entry string value: backslashes are doubled, line ends written out.
std::string EscapeValue(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string XmlEscape(const std::string& s) {
    std::string out;
    // One pass over the input, so the '&' of an entity just written is not escaped again.
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Starts a tool without a shell, its output thrown away; 0 when it is not installed.
pid_t SpawnQuiet(const std::vector<std::string>& argv) {
    if (argv.empty())
        return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The tools' chatter is nobody's business; the program's own output stays clean.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    // The pointers borrow from argv, which outlives the spawn call; the list must end in a null
    // pointer.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // The redirections apply in the child only. The p variant searches PATH for argv[0], and
    // errors come back as the return value.
    const int spawned = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : 0; // not installed: the desktop finds our files, only slower
}

// Must not be called with 0, for which waitpid would wait for any child of the process group;
// hence the callers test the pid first. A wait interrupted by a signal is repeated, any other
// error ends it.
void Reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// The caches are the desktop's business: their tools run beside the program, which neither
// waits for them at start nor hears how they ended. A thread of its own starts each tool
// (starting a process holds the caller until the tool's program is loaded) and collects its
// end, so that no finished tool lingers in the process table.
void SpawnDetached(const std::vector<std::string>& argv) {
    try {
        // argv is captured by copy, since the thread goes on after the caller's vector may be
        // gone.
        std::thread([argv] {
            if (const pid_t pid = SpawnQuiet(argv))
                Reap(pid);
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: started from here, and the finished tool stays a zombie
        // until the program ends.
        SpawnQuiet(argv);
    }
}

} // namespace

void CVexloraDesktop::RunToolDetached(const std::vector<std::string>& argv) {
    SpawnDetached(argv);
}

void CVexloraDesktop::StartTool(const std::vector<std::string>& argv) {
    SpawnQuiet(argv);
}

void CVexloraDesktop::RunToolAndWait(const std::vector<std::string>& argv) {
    if (const pid_t pid = SpawnQuiet(argv))
        Reap(pid);
}

fs::path RunningProgramPath() {
    std::error_code ec;
    fs::path path = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : path;
}

// The two target folders stay empty here, so a new object writes nothing until they are set.
CVexloraDesktop::CVexloraDesktop(fs::path program, fs::path art)
    : m_runTool(SpawnDetached), m_program(std::move(program)), m_art(std::move(art)) {}

bool CVexloraDesktop::UseUserFolders() {
    const char* home = std::getenv("HOME");
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Relative values are to be ignored, as the base-directory rules say.
    auto absolute = [](const char* v) { return v && *v == '/'; };
    if (absolute(data))
        m_dataHome = data;
    else if (absolute(home))
        m_dataHome = fs::path(home) / ".local" / "share";
    else
        return false;
    // Failing here can leave m_dataHome set and m_configHome as it was, for instance with an
    // absolute XDG_DATA_HOME but no usable HOME.
    if (absolute(config))
        m_configHome = config;
    else if (absolute(home))
        m_configHome = fs::path(home) / ".config";
    else
        return false;
    return true;
}

std::string CVexloraDesktop::QuoteExecArgument(const std::string& argument) {
    static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    // An empty argument is quoted too, since otherwise it would vanish from the command line. For
    // example, /opt/My App/50% holds a space and becomes "/opt/My App/50%%" with the quotes
    // included.
    const bool quote = argument.empty() || argument.find_first_of(reserved) != std::string::npos;
    std::string out = quote ? "\"" : "";
    for (char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out += '\\';
        // A lone '%' would start a field code.
        if (c == '%')
            out += '%';
        out += c;
    }
    return quote ? out + "\"" : out;
}

std::string CVexloraDesktop::DesktopEntryText() const {
    // Two layers, in this order: a reader undoes the string escapes first and the Exec quoting
    // second. The path /a$b is quoted to "/a\$b" and then escaped to "/a\\$b". The %f is appended
    // afterwards, so its percent sign stays single and remains a field code.
    const std::string exec = EscapeValue(QuoteExecArgument(m_program.string()));
    std::string text;
    text += "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=Vexlora Analysis\n";
    text += "Comment=Log, replay and analyse sensor data\n";
    text += "Exec=" + exec + " %f\n";
    text += "Icon=" + std::string(kAppIcon) + "\n";
    text += "Terminal=false\n";
    text += "Categories=Education;Science;DataVisualization;\n";
    text += "MimeType=" + std::string(kMimeType) + ";\n";
    // The name listed here has to match the group header "Desktop Action Print" below, which is
    // how the desktop finds the action.
    text += "Actions=Print;\n";
    text += "\n";
    text += "[Desktop Action Print]\n";
    text += "Name=Print\n";
    text += "Exec=" + exec + " -p %f\n";
    return text;
}

std::string CVexloraDesktop::MimeInfoText() const {
    std::string text;
    text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    text += "  <mime-type type=\"" + std::string(kMimeType) + "\">\n";
    text += "    <comment>" + XmlEscape("Vexlora uPEX Document") + "</comment>\n";
    // The same name under which Icons stores the pictures in the mimetypes folders.
    text += "    <icon name=\"" + std::string(kDocumentIcon) + "\"/>\n";
    // By name only: the program's other kinds begin with the same bytes, and a content
    // rule would claim them too.
    text += "    <glob pattern=\"*.jsm\"/>\n";
    text += "  </mime-type>\n";
    text += "</mime-info>\n";
    return text;
}

std::string CVexloraDesktop::WithOurDefault(const std::string& text) {
    std::vector<std::string> lines = Lines(text);
    const auto [first, end] = DefaultsRange(lines);
    const std::string entry = std::string(kMimeType) + "=" + kDesktopFile;
    if (first == std::string::npos) {
        // A blank line sets the new section off from existing text; an empty file, or one that
        // ends in a blank line, gets none.
        if (!lines.empty() && !Trim(lines.back()).empty())
            lines.push_back("");
        lines.push_back(kDefaultsSection);
        lines.push_back(entry);
        return Joined(lines);
    }
    // Follows the last line that isn't blank, so a new entry joins the others ahead of the blank
    // lines that part it from the next section. With first = 1, an entry at 1, a blank at 2 and a
    // header at 3, it ends as 2.
    std::size_t insertAt = first;
    for (std::size_t i = first; i < end; ++i) {
        std::string value;
        if (KeyOf(lines[i], &value) == kMimeType && !value.empty())
            return text; // the user (or another program) chose already
        if (!Trim(lines[i]).empty())
            insertAt = i + 1;
    }
    // An empty value for our type is no choice: it gives way to ours.
    for (std::size_t i = first; i < end; ++i) {
        if (KeyOf(lines[i]) == kMimeType) {
            lines[i] = entry;
            return Joined(lines);
        }
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
    return Joined(lines);
}

std::string CVexloraDesktop::WithoutOurDefault(const std::string& text) {
    std::vector<std::string> lines = Lines(text);
    const auto [first, end] = DefaultsRange(lines);
    if (first == std::string::npos)
        return text;
    bool removed = false;
    // Walks backwards because erasing shifts the later lines, and goes through the whole section
    // so that duplicates go too. The test comes before the decrement, so an empty range never
    // enters the loop.
    for (std::size_t i = end; i-- > first;) {
        std::string value;
        if (KeyOf(lines[i], &value) != kMimeType)
            continue;
        // The value may be a list: "uPEXa.desktop;" still counts as ours alone, while one naming a
        // second program differs and stays.
        while (!value.empty() && value.back() == ';')
            value.pop_back();
        if (Trim(value) == kDesktopFile) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    }
    if (!removed)
        return text;
    // A defaults section that held only our line goes with it, with the blank line we put
    // before it.
    std::size_t to = first;
    bool empty = true;
    for (; to < lines.size() && !IsSection(lines[to]); ++to)
        empty = empty && Trim(lines[to]).empty();
    if (empty) {
        std::size_t from = first - 1;
        if (from > 0 && Trim(lines[from - 1]).empty())
            --from;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(from),
                    lines.begin() + static_cast<std::ptrdiff_t>(to));
    }
    return Joined(lines);
}

// Serves both Register and Unregister, so the targets removed are the ones written. It yields ten
// pairs, four sizes and one scalable picture for each kind; uPEXa-48.png, for example, goes to
// 48x48/apps/uPEXa.png.
std::vector<CVexloraDesktop::Icon> CVexloraDesktop::Icons() const {
    std::vector<Icon> icons;
    const fs::path hicolor = m_dataHome / "icons" / "hicolor";
    const std::pair<const char*, const char*> kinds[] = {{"uPEXa", "apps"}, {"jsm", "mimetypes"}};
    for (const auto& [source, context] : kinds) {
        const std::string name = std::string(context) == "apps" ? kAppIcon : kDocumentIcon;
        for (int size : kIconSizes) {
            const std::string folder = std::to_string(size) + "x" + std::to_string(size);
            icons.push_back({m_art / (std::string(source) + "-" + std::to_string(size) + ".png"),
                             hicolor / folder / context / (name + ".png")});
        }
        icons.push_back(
            {m_art / (std::string(source) + ".svg"), hicolor / "scalable" / context / (name + ".svg")});
    }
    return icons;
}

bool CVexloraDesktop::WriteIfDifferent(const fs::path& target, const std::string& content) {
    std::string present;
    if (ReadFile(target, present) && present == content)
        return true;
    std::error_code ec;
    // The error is not looked at here: without the folder, the temporary file can't be opened and
    // the flush test below fails.
    fs::create_directories(target.parent_path(), ec);
    // A complete new file takes the old one's place, so a crash never leaves half an entry.
    const fs::path temporary = target.string() + ".new";
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out.flush()) {
            fs::remove(temporary, ec);
            return false;
        }
    }
    // The temporary file lies in the target's own folder, so the rename stays within one file
    // system and replaces the old file in a single step.
    fs::rename(temporary, target, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    m_changed.push_back(target);
    return true;
}

bool CVexloraDesktop::RemoveIfPresent(const fs::path& target) {
    std::error_code ec;
    // Looks at the name itself without following a link, so a dangling symbolic link counts as
    // present and is removed.
    if (!fs::exists(fs::symlink_status(target, ec)))
        return true;
    if (!fs::remove(target, ec) || ec)
        return false;
    m_changed.push_back(target);
    return true;
}

void CVexloraDesktop::RefreshCaches(bool desktop, bool mime, bool icons) {
    // An empty function turns the refreshing off.
    if (!m_runTool)
        return;
    if (desktop)
        m_runTool({"update-desktop-database", "-q", (m_dataHome / "applications").string()});
    if (mime)
        m_runTool({"update-mime-database", (m_dataHome / "mime").string()});
    if (icons)
        m_runTool({"gtk-update-icon-cache", "-q", "-t", "-f", (m_dataHome / "icons" / "hicolor").string()});
}

bool CVexloraDesktop::Register() {
    m_changed.clear();
    // With an empty folder the targets would become relative and land in the current directory.
    if (m_dataHome.empty() || m_configHome.empty() || m_program.empty())
        return false;
    bool ok = WriteIfDifferent(m_dataHome / "applications" / kDesktopFile, DesktopEntryText());
    const std::size_t afterEntry = m_changed.size();
    // The call stands before "&& ok" so that it runs even after an earlier failure; one bad file
    // doesn't hold up the others.
    ok = WriteIfDifferent(m_dataHome / "mime" / "packages" / kMimeFile, MimeInfoText()) && ok;
    const std::size_t afterMime = m_changed.size();
    for (const Icon& icon : Icons()) {
        std::string bytes;
        // A missing picture leaves the desktop's stock icon: no reason to fail.
        if (ReadFile(icon.source, bytes))
            ok = WriteIfDifferent(icon.target, bytes) && ok;
    }
    const std::size_t afterIcons = m_changed.size();

    const fs::path list = m_configHome / "mimeapps.list";
    std::string text;
    // A missing list leaves text empty, and WithOurDefault then builds a new one from the section
    // header and our entry.
    ReadFile(list, text);
    const std::string updated = WithOurDefault(text);
    if (updated != text)
        ok = WriteIfDifferent(list, updated) && ok;

    // Each comparison asks whether its stage added to m_changed. If only the type file was
    // written, the counts are 0, 1, 1 and just the mime tool runs. A changed mimeapps.list comes
    // after the icons and counts with the launcher entry.
    RefreshCaches(afterEntry > 0 || m_changed.size() > afterIcons, afterMime > afterEntry,
                  afterIcons > afterMime);
    return ok;
}

bool CVexloraDesktop::Unregister() {
    m_changed.clear();
    // m_program isn't needed here, as the names to remove don't depend on it.
    if (m_dataHome.empty() || m_configHome.empty())
        return false;
    bool ok = RemoveIfPresent(m_dataHome / "applications" / kDesktopFile);
    const std::size_t afterEntry = m_changed.size();
    ok = RemoveIfPresent(m_dataHome / "mime" / "packages" / kMimeFile) && ok;
    const std::size_t afterMime = m_changed.size();
    for (const Icon& icon : Icons())
        ok = RemoveIfPresent(icon.target) && ok;
    const std::size_t afterIcons = m_changed.size();

    const fs::path list = m_configHome / "mimeapps.list";
    std::string text;
    if (ReadFile(list, text)) {
        const std::string updated = WithoutOurDefault(text);
        // The second test keeps a list that was already empty before we touched it.
        if (Trim(updated).empty() && !Trim(text).empty())
            ok = RemoveIfPresent(list) && ok; // it held nothing but our default
        else if (updated != text)
            ok = WriteIfDifferent(list, updated) && ok;
    }
    // The same stage arithmetic as in Register, here counting removals.
    RefreshCaches(afterEntry > 0 || m_changed.size() > afterIcons, afterMime > afterEntry,
                  afterIcons > afterMime);
    return ok;
}
