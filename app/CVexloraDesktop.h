// The program's place on the user's desktop: its launcher entry, the document type of .jsm
// files with their icon, and the program as the type's default opener. Everything goes
// into the user's own folders ($XDG_DATA_HOME, $XDG_CONFIG_HOME), so nothing needs rights
// beyond the user's, and unregistering removes exactly what registering wrote.
//
// Written at every start, but a file is rewritten only when it is missing or its content
// differs, and the desktop's caches are refreshed only after a change, by their own tools
// when installed (started with argument lists, never through a shell). Only .jsm is
// registered: the program's other file kinds are not offered to the desktop.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class CVexloraDesktop {
public:
    // The names the desktop knows us by.
    static constexpr const char* kDesktopFile = "uPEXa.desktop";
    static constexpr const char* kMimeType = "application/x-tallowmere-upexa-jsm";
    static constexpr const char* kMimeFile = "tallowmere-upexa.xml";
    static constexpr const char* kAppIcon = "uPEXa";
    static constexpr const char* kDocumentIcon = "application-x-tallowmere-upexa-jsm";

    // program: the running program's absolute path (what the launcher starts); art: the
    // folder of the rendered icons in the program data folder (uPEXa-<size>.png, uPEXa.svg,
    // jsm-<size>.png, jsm.svg).
    CVexloraDesktop(std::filesystem::path program, std::filesystem::path art);

    // The user's folders from the environment: $XDG_DATA_HOME and $XDG_CONFIG_HOME, else
    // ~/.local/share and ~/.config. False when neither they nor $HOME are set.
    bool UseUserFolders();
    std::filesystem::path m_dataHome;
    std::filesystem::path m_configHome;

    // Writes what is missing or different; true when everything is in place afterwards.
    bool Register();
    // Removes the files Register writes and our default in mimeapps.list (only while it
    // still names us); true when nothing of ours is left.
    bool Unregister();

    // The files this object wrote or removed in its last Register or Unregister.
    std::vector<std::filesystem::path> m_changed;
    // Runs a cache tool (argv[0] is looked up in PATH): the default spawns it without a
    // shell and does not wait for it, so a start never waits for the desktop's databases;
    // a missing tool is no error. Tests replace it to see the calls.
    std::function<void(const std::vector<std::string>& argv)> m_runTool;
    // The same tool run, waiting for its end: for the checks that ask the desktop what the
    // tools made of our files.
    static void RunToolAndWait(const std::vector<std::string>& argv);
    // The default run of m_runTool: started beside the program, never waited for.
    static void RunToolDetached(const std::vector<std::string>& argv);
    // Starts the tool and leaves it, for a process about to end: the system collects the
    // tool when it finishes, and no thread of ours has to outlive the exit.
    static void StartTool(const std::vector<std::string>& argv);

    // The launcher entry's text, and the Exec argument of a path with the quoting the
    // desktop-entry rules ask for.
    std::string DesktopEntryText() const;
    std::string MimeInfoText() const;
    static std::string QuoteExecArgument(const std::string& argument);

    // The mimeapps.list text with our type's default set to us unless one is set; and with
    // our default taken out while it names us. Unchanged text when nothing is to do.
    static std::string WithOurDefault(const std::string& text);
    static std::string WithoutOurDefault(const std::string& text);

private:
    struct Icon {
        std::filesystem::path source;
        std::filesystem::path target;
    };
    std::vector<Icon> Icons() const;
    bool WriteIfDifferent(const std::filesystem::path& target, const std::string& content);
    bool RemoveIfPresent(const std::filesystem::path& target);
    void RefreshCaches(bool desktop, bool mime, bool icons);

    std::filesystem::path m_program;
    std::filesystem::path m_art;
};

// The running program's absolute path (/proc/self/exe); empty when it cannot be read.
std::filesystem::path RunningProgramPath();
