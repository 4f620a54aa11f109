/*
 * Turns the mounted file systems into combo-box texts, a mount point with its volume label in
 * brackets when it has one, and maps a folder back to the mount point that holds it. MountedDrives
 * drops invalid, not-ready, pseudo and repeated mounts. DriveListBox rebuilds its entries from
 * that list each time its popup opens. Fill and ShowDrive block signals, so DriveChanged comes
 * only from the user or SetDrive. MountPointOf strips the label, which lets SetDrive match an
 * entry by its mount point alone.
 */
#include "browser/drive_list_box.h"

#include <QSignalBlocker>
#include <QStorageInfo>

#include <sys/stat.h>

namespace corvan {

namespace {

// Names are compared exactly with this fixed list; "/" is exempted by the caller.
bool IsPseudoFileSystem(const QByteArray& type)
{
    static const QList<QByteArray> pseudo = {"proc",       "sysfs",    "devtmpfs", "devpts",  "cgroup",      "cgroup2",
                                             "securityfs", "debugfs",  "tracefs",  "pstore",  "bpf",         "mqueue",
                                             "hugetlbfs",  "configfs", "fusectl",  "autofs",  "binfmt_misc", "nsfs",
                                             "rpc_pipefs", "efivarfs", "squashfs", "overlay", "tmpfs",       "ramfs"};
    return pseudo.contains(type);
}

QString DriveText(const QStorageInfo& s)
{
    const QString root = s.rootPath();
    const QString label = s.name();
    return label.isEmpty() ? root : root + QStringLiteral(" [") + label + QLatin1Char(']');
}

}  // namespace

QString MountPointOf(const QString& driveText)
{
    // The first " [" ends the mount point; a text without one is returned whole.
    const qsizetype bracket = driveText.indexOf(QStringLiteral(" ["));
    return bracket < 0 ? driveText : driveText.left(bracket);
}

QString MountPointHolding(const FilePath& folder)
{
    // Up from the folder while the parent lies on the same file system: the
    // last folder reached is where that file system is mounted.
    FilePath here = folder.Absolute();
    struct stat st {};
    // A folder that cannot be stat'ed gives "/" rather than a guess.
    if (here.IsEmpty() || ::stat(here.Bytes().constData(), &st) != 0)
        return QStringLiteral("/");
    while (here.Bytes() != "/") {
        const FilePath parent = here.Folder();
        struct stat up {};
        // For "/media/stick/music" with the stick mounted at "/media/stick", the walk passes
        // "/media/stick" (same st_dev) and stops at "/media" (different st_dev), returning
        // "/media/stick".
        if (::stat(parent.Bytes().constData(), &up) != 0 || up.st_dev != st.st_dev)
            break;
        here = parent;
    }
    return here.Text();
}

QStringList MountedDrives()
{
    QStringList texts;
    QStringList roots;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        if (!s.isValid() || !s.isReady())
            continue;
        // "/" is kept whatever its type, so there is always a drive to show.
        if (s.rootPath() != QLatin1String("/") && IsPseudoFileSystem(s.fileSystemType()))
            continue;
        // With several mounts on one root path, only the first one listed gives an entry.
        if (roots.contains(s.rootPath()))
            continue;
        roots << s.rootPath();
        texts << DriveText(s);
    }
    // Covers a "/" skipped above as invalid or not ready.
    if (!roots.contains(QStringLiteral("/")))
        texts.prepend(QStringLiteral("/"));
    return texts;
}

DriveListBox::DriveListBox(QWidget* parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) { Q_EMIT DriveChanged(Drive()); });
}

void DriveListBox::Refill()
{
    Fill(MountedDrives());
}

void DriveListBox::Fill(const QStringList& drives)
{
    // Without the blocker, clear, addItems and setCurrentIndex would each emit DriveChanged. The
    // choice is kept by exact text, so a drive whose label changed falls back to the first entry.
    const QSignalBlocker block(this);
    const QString keep = currentText();
    clear();
    addItems(drives);
    const int i = findText(keep);
    setCurrentIndex(i >= 0 ? i : 0);
}

void DriveListBox::showPopup()
{
    // Refilled before the base class opens the popup, so the popup shows the fresh list.
    Refill();
    QComboBox::showPopup();
}

bool DriveListBox::SetDrive(const QString& drive)
{
    int i = findText(drive);
    if (i < 0) {
        // Fallback when the text differs: "/media/stick" finds "/media/stick [MUSIC]" by comparing
        // mount point parts.
        for (int k = 0; k < count(); ++k) {
            if (MountPointOf(itemText(k)) == MountPointOf(drive)) {
                i = k;
                break;
            }
        }
    }
    if (i < 0)
        return false;
    setCurrentIndex(i);
    return true;
}

void DriveListBox::ShowDriveOf(const FilePath& folder)
{
    ShowDrive(MountPointHolding(folder));
}

void DriveListBox::ShowDrive(const QString& mountPoint)
{
    const QSignalBlocker block(this);
    SetDrive(mountPoint);
}

}  // namespace corvan
