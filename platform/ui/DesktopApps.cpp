/*
 * Finds the program that the desktop associates with a file or web address and starts it, working
 * from the desktop entries and association lists on disk. OpenWithDesktop turns the target into
 * MIME types, AssociatedCommand looks for an entry for each, and DesktopEntryCommand turns that
 * entry into a program with arguments. An entry that cannot be used yields nothing, and the search
 * moves on to the next candidate. The files are read anew on each call, so nothing is cached
 * between calls.
 */
#include "platform/ui/DesktopApps.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

#include <map>

namespace platform {

namespace {

using Group = std::map<QString, QString>;
using Groups = std::map<QString, Group>;

// A desktop entry or mimeapps.list: "[group]" lines and "key=value" lines;
// localised keys ("Name[de]") are kept under their own names. Files are
// small; anything beyond 1 MiB is not a desktop file.
Groups readKeyFile(const QString& path) {
    Groups groups;
    QFile file(path);
    // A missing or oversized file gives an empty result, which callers treat like a file without
    // the wanted group.
    if (file.size() > (1 << 20) || !file.open(QIODevice::ReadOnly | QIODevice::Text)) return groups;
    QTextStream in(&file);
    QString group;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without a key, and those before the first group, are skipped. The split is at the
        // first "=", so a value may contain more of them.
        if (eq <= 0 || group.isEmpty()) continue;
        const QString key = line.left(eq).trimmed();
        // The first of several equal keys wins, also when a group appears twice in the file.
        if (!groups[group].count(key)) groups[group][key] = line.mid(eq + 1).trimmed();
    }
    return groups;
}

QStringList envFolders(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    QStringList folders;
    // Relative and empty parts are dropped. The fallback applies when the variable is unset or
    // empty, not when its parts are all unusable.
    for (const QString& f : (value.isEmpty() ? fallback : value).split(QLatin1Char(':')))
        if (!f.isEmpty() && QDir::isAbsolutePath(f)) folders << QDir::cleanPath(f);
    return folders;
}

QString dataHome() {
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative value is ignored in favour of the default, since it would depend on the current
    // folder.
    if (!home.isEmpty() && QDir::isAbsolutePath(home)) return QDir::cleanPath(home);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString configHome() {
    const QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!home.isEmpty() && QDir::isAbsolutePath(home)) return QDir::cleanPath(home);
    return QDir::homePath() + QStringLiteral("/.config");
}

// mimeapps.list files in order of precedence.
QStringList mimeAppsLists() {
    QStringList lists;
    // The user's own file leads, then the system configuration, then the lists beside the
    // installed entries.
    lists << configHome() + QStringLiteral("/mimeapps.list");
    for (const QString& f : envFolders("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")))
        lists << f + QStringLiteral("/mimeapps.list");
    for (const QString& f : ApplicationFolders())
        lists << f + QStringLiteral("/mimeapps.list");
    return lists;
}

// The file of a desktop file id ("org.foo.Bar.desktop", or "kde-foo.desktop"
// for applications/kde/foo.desktop); empty when none is installed.
QString desktopFilePath(const QString& id) {
    // Ids come from text files, so those that could lead out of the application folders are
    // refused.
    if (id.isEmpty() || id.contains(QLatin1String("..")) || id.startsWith(QLatin1Char('/')))
        return {};
    // An entry in an earlier folder hides one with the same id further on, which lets a user's
    // copy override the system's.
    for (const QString& folder : ApplicationFolders()) {
        const QString direct = folder + QLatin1Char('/') + id;
        if (QFileInfo(direct).isFile()) return direct;
        QString nested = id;
        nested.replace(QLatin1Char('-'), QLatin1Char('/'));
        if (nested != id && QFileInfo(folder + QLatin1Char('/') + nested).isFile())
            return folder + QLatin1Char('/') + nested;
    }
    return {};
}

QStringList splitList(const QString& value) {
    QStringList items;
    // Lists usually end in a semicolon, which would otherwise add an empty item.
    for (const QString& item : value.split(QLatin1Char(';')))
        if (!item.trimmed().isEmpty()) items << item.trimmed();
    return items;
}

// The Exec key's words: blanks separate them, double quotes group them and
// a backslash escapes the next character inside quotes.
QStringList splitExec(const QString& exec) {
    QStringList words;
    QString word;
    // `any` records that the current word had quotes, so that "" gives an empty argument. The
    // value app "a b" "" becomes three words: app, a b and an empty one.
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            // Outside quotes a backslash is an ordinary character and falls through to the last
            // branch.
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                word += exec[++i];
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c.isSpace()) {
            if (any || !word.isEmpty()) words << word;
            word.clear();
            any = false;
        } else {
            word += c;
        }
    }
    // The last word has no blank after it and is added here, even if its closing quote is absent.
    if (any || !word.isEmpty()) words << word;
    return words;
}

bool isWebAddress(const QString& target) {
    // Other schemes, file: included, are not web addresses, so such a target is treated as a path.
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QStringList mimeTypesOf(const QString& target) {
    if (isWebAddress(target)) {
        const QString scheme = QUrl(target).scheme().toLower();
        // A handler registered for the scheme is preferred; a program for HTML pages is the second
        // choice.
        return {QStringLiteral("x-scheme-handler/") + scheme, QStringLiteral("text/html")};
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(target);
    QStringList types{type.name()};
    // Parent types let a C++ source open with the program for text/plain. The generic binary
    // parent is left out because it would match files of nearly any sort.
    for (const QString& parent : type.allAncestors())
        if (parent != QLatin1String("application/octet-stream")) types << parent;
    return types;
}

} // namespace

QStringList ApplicationFolders() {
    // The user's folder comes first, and callers rely on this order for precedence. Duplicates are
    // removed so that a folder named twice is not searched twice.
    QStringList folders{dataHome() + QStringLiteral("/applications")};
    for (const QString& f :
         envFolders("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        folders << f + QStringLiteral("/applications");
    folders.removeDuplicates();
    return folders;
}

std::optional<DesktopCommand> DesktopEntryCommand(const QString& path, const QString& target) {
    const Groups groups = readKeyFile(path);
    const auto entry = groups.find(QStringLiteral("Desktop Entry"));
    if (entry == groups.end()) return std::nullopt;
    const Group& g = entry->second;
    // A missing key reads as an empty string, so an absent Type fails the next test while an
    // absent Hidden passes.
    auto value = [&g](const char* key) {
        const auto it = g.find(QString::fromLatin1(key));
        return it == g.end() ? QString() : it->second;
    };
    if (value("Type") != QLatin1String("Application")) return std::nullopt;
    if (value("Hidden") == QLatin1String("true")) return std::nullopt;
    // Started detached it would have no terminal to show itself in: the user
    // would see nothing at all.
    if (value("Terminal") == QLatin1String("true")) return std::nullopt;
    const QString tryExec = value("TryExec");
    // TryExec names a program whose absence means that the entry's application is not installed.
    if (!tryExec.isEmpty() && QStandardPaths::findExecutable(tryExec).isEmpty() &&
        !(QDir::isAbsolutePath(tryExec) && QFileInfo(tryExec).isExecutable()))
        return std::nullopt;
    const QStringList words = splitExec(value("Exec"));
    if (words.isEmpty()) return std::nullopt;

    DesktopCommand command;
    command.desktopFile = path;
    // A bare name is looked up on the PATH. The result is tested before it is returned, so callers
    // can go on to another entry.
    command.program = QDir::isAbsolutePath(words[0]) ? words[0]
                                                     : QStandardPaths::findExecutable(words[0]);
    if (command.program.isEmpty() || !QFileInfo(command.program).isExecutable())
        return std::nullopt;
    const bool web = isWebAddress(target);
    const QString asFile = web ? target : QFileInfo(target).absoluteFilePath();
    const QString asUrl = web ? target : QUrl::fromLocalFile(asFile).toString();
    // Tells whether the command line had a place for the target; if not, the target is added at
    // the end.
    bool placed = false;
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString& w = words[i];
        if (w == QLatin1String("%f") || w == QLatin1String("%F")) {
            if (!target.isEmpty()) command.arguments << asFile;
            placed = true;
        } else if (w == QLatin1String("%u") || w == QLatin1String("%U")) {
            if (!target.isEmpty()) command.arguments << asUrl;
            placed = true;
        } else if (w == QLatin1String("%i") || w == QLatin1String("%c") ||
                   w == QLatin1String("%k")) {
            // icon, name and entry location: not needed to open a file
        } else {
            QString literal = w;
            // A doubled percent sign stands for a single one, so 100%% is passed as 100%.
            literal.replace(QLatin1String("%%"), QLatin1String("%"));
            command.arguments << literal;
        }
    }
    if (!placed && !target.isEmpty()) command.arguments << (web ? asUrl : asFile);
    return command;
}

std::optional<DesktopCommand> AssociatedCommand(const QString& mimeType, const QString& target) {
    QStringList removed;
    auto tryIds = [&](const QStringList& ids) -> std::optional<DesktopCommand> {
        // An id that is removed, not installed or without a usable command does not end the
        // search; the next in the list gets its turn.
        for (const QString& id : ids) {
            if (removed.contains(id)) continue;
            const QString path = desktopFilePath(id);
            if (path.isEmpty()) continue;
            if (auto command = DesktopEntryCommand(path, target)) return command;
        }
        return std::nullopt;
    };
    const QStringList lists = mimeAppsLists();
    std::vector<Groups> parsed;
    for (const QString& list : lists)
        parsed.push_back(readKeyFile(list));
    // Removals are gathered from all lists before any id is tried, because tryIds reads `removed`
    // as it stands at that moment.
    for (const Groups& groups : parsed) {
        if (auto it = groups.find(QStringLiteral("Removed Associations")); it != groups.end())
            if (auto v = it->second.find(mimeType); v != it->second.end())
                removed << splitList(v->second);
    }
    // With the sections in the outer loop, a default set in a system file wins over an association
    // merely added in the user's file.
    for (const char* section : {"Default Applications", "Added Associations"})
        for (const Groups& groups : parsed) {
            const auto it = groups.find(QString::fromLatin1(section));
            if (it == groups.end()) continue;
            const auto v = it->second.find(mimeType);
            if (v == it->second.end()) continue;
            if (auto command = tryIds(splitList(v->second))) return command;
        }
    for (const QString& folder : ApplicationFolders()) {
        // The cache lists the installed entries by MIME type and says nothing of the user's
        // choice, so it comes after the lists.
        const Groups cache = readKeyFile(folder + QStringLiteral("/mimeinfo.cache"));
        const auto it = cache.find(QStringLiteral("MIME Cache"));
        if (it == cache.end()) continue;
        const auto v = it->second.find(mimeType);
        if (v == it->second.end()) continue;
        if (auto command = tryIds(splitList(v->second))) return command;
    }
    // Without a cache: every entry that lists the type.
    for (const QString& folder : ApplicationFolders()) {
        // Also reached when caches exist but led to no usable command. This is the slowest step,
        // as it reads the entries one by one.
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const Groups groups = readKeyFile(path);
            const auto entry = groups.find(QStringLiteral("Desktop Entry"));
            if (entry == groups.end()) continue;
            const auto types = entry->second.find(QStringLiteral("MimeType"));
            if (types == entry->second.end() || !splitList(types->second).contains(mimeType))
                continue;
            if (removed.contains(QFileInfo(path).fileName())) continue;
            if (auto command = DesktopEntryCommand(path, target)) return command;
        }
    }
    return std::nullopt;
}

std::optional<DesktopCommand> CalculatorCommand() {
    for (const QString& folder : ApplicationFolders()) {
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        QStringList paths;
        while (it.hasNext())
            paths << it.next();
        // Sorting applies within one folder; the order of the folders still comes first.
        paths.sort(); // the same choice on every start
        for (const QString& path : paths) {
            const Groups groups = readKeyFile(path);
            const auto entry = groups.find(QStringLiteral("Desktop Entry"));
            if (entry == groups.end()) continue;
            const auto categories = entry->second.find(QStringLiteral("Categories"));
            if (categories == entry->second.end() ||
                !splitList(categories->second).contains(QStringLiteral("Calculator")))
                continue;
            // The empty target makes the command start without a file argument.
            if (auto command = DesktopEntryCommand(path, QString())) return command;
        }
    }
    static const char* const kCalculators[] = {"gnome-calculator", "kcalc",       "qalculate-qt",
                                               "qalculate-gtk",    "galculator",  "mate-calc",
                                               "speedcrunch",      "xcalc"};
    // Reached when no entry of the category can be used; the first of these names found on the
    // PATH is taken.
    for (const char* name : kCalculators) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty()) return DesktopCommand{program, {}, {}};
    }
    return std::nullopt;
}

bool StartDetached(const DesktopCommand& command) {
    if (command.program.isEmpty()) return false;
    // Arguments go over as a list without a shell, so blanks and quotes in a file name need no
    // escaping. The result tells whether the start worked, not how the program ended.
    return QProcess::startDetached(command.program, command.arguments);
}

bool OpenWithDesktop(const QString& target) {
    if (target.isEmpty()) return false;
    // Folders and missing files are refused before any program is looked for.
    if (!isWebAddress(target) && !QFileInfo(target).isFile()) return false;
    for (const QString& type : mimeTypesOf(target))
        if (auto command = AssociatedCommand(type, target)) return StartDetached(*command);
    return false;
}

} // namespace platform
