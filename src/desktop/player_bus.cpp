/*
 * Keeps one player per session bus. ClaimPlayerName asks the bus daemon for the MPRIS service name
 * without queueing. A start that finds the name Taken calls HandOver, which sends its paths to the
 * running player and raises its window, retrying while that player is still coming up. In the
 * running player, PlayerBusAdaptor exposes Open, which PlayerBus turns into FilePaths for its
 * Opener; it answers with an error when it refuses. Both sides register the list-of-byte-arrays
 * type so that paths cross the bus as raw bytes.
 */
#include "desktop/player_bus.h"

#include "desktop/desktop_log.h"
#include "desktop/mpris.h"
#include "desktop/open_plan.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QThread>

namespace corvan {

namespace {

// RequestName's flag and answers, as the bus daemon numbers them.
constexpr uint kDoNotQueue = 4;
constexpr uint kPrimaryOwner = 1;
constexpr uint kAlreadyOwner = 4;

// Blocks up to 2 seconds per try. It returns true only for a proper method return, so an error
// reply, such as one for an object not yet registered, counts as no answer and HandOver tries
// again.
bool Call(QDBusConnection& bus, const QString& path, const QString& interface, const QString& method,
          const QVariantList& args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kMprisServiceName.toString(), path, interface, method);
    message.setArguments(args);
    return bus.call(message, QDBus::Block, 2000).type() == QDBusMessage::ReplyMessage;
}

// Paths go over the bus as arrays of bytes ("aay"), so that they keep them.
void RegisterPathLists()
{
    // The static's initializer runs once per process, however many times this is called.
    static const bool registered = [] {
        qDBusRegisterMetaType<QList<QByteArray>>();
        return true;
    }();
    (void)registered;
}

}  // namespace

BusClaim ClaimPlayerName(QDBusConnection bus, int timeoutMs)
{
    if (!bus.isConnected()) {
        qCDebug(lcDesktop) << "no session bus: this start is a player of its own";
        return BusClaim::NoBus;
    }
    QDBusMessage request = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
    request << kMprisServiceName.toString() << kDoNotQueue;
    const QDBusMessage reply = bus.call(request, QDBus::Block, timeoutMs);
    // A failed or empty reply makes this start a player of its own rather than wait on the bus.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCWarning(lcDesktop).noquote() << "the player's name could not be claimed on the session bus:"
                                       << reply.errorMessage() << "- this start is a player of its own";
        return BusClaim::NoBus;
    }
    const uint answer = reply.arguments().constFirst().toUInt();
    // Any other answer, such as the name already existing, means another process holds the name.
    return answer == kPrimaryOwner || answer == kAlreadyOwner ? BusClaim::Ours : BusClaim::Taken;
}

bool HandOver(QDBusConnection bus, const QList<FilePath>& paths, int patienceMs)
{
    const QDeadlineTimer deadline(patienceMs);
    // Asks at least once, then every 50 ms until the shared deadline passes; each ask may itself
    // block for up to 2 seconds.
    const auto untilAnswered = [&](const auto& ask) {
        for (;;) {
            if (ask())
                return true;
            if (deadline.hasExpired())
                return false;
            QThread::msleep(50);
        }
    };
    const QString mprisPath = kMprisObjectPath.toString();
    bool handed = true;
    // An empty list hands nothing over and only raises the window. Raising shares the same
    // deadline, so it gets whatever time handing over left, but always at least one try.
    if (paths.size() == 1 && !IsPlaylistFile(paths.front())) {
        const QString uri = QString::fromLatin1(paths.front().Uri());
        handed = untilAnswered(
            [&] { return Call(bus, mprisPath, kMprisPlayerInterface.toString(), QStringLiteral("OpenUri"), {uri}); });
    } else if (!paths.isEmpty()) {
        RegisterPathLists();
        QList<QByteArray> bytes;
        for (const FilePath& p : paths)
            bytes << p.Bytes();
        handed = untilAnswered([&] {
            return Call(bus, kPlayerObjectPath.toString(), kPlayerInterface.toString(), QStringLiteral("Open"),
                        {QVariant::fromValue(bytes)});
        });
    }
    const bool raised = untilAnswered(
        [&] { return Call(bus, mprisPath, kMprisRootInterface.toString(), QStringLiteral("Raise"), {}); });
    if (!handed)
        qCWarning(lcDesktop) << "the running player did not take the files in time";
    if (!raised)
        qCWarning(lcDesktop) << "the running player did not come to the front in time";
    return handed && raised;
}

PlayerBus::PlayerBus(Opener open, QObject* parent)
    : QObject(parent)
    , open_(std::move(open))
{
    RegisterPathLists();
}

void PlayerBus::Open(const QList<QByteArray>& paths)
{
    QList<FilePath> given;
    given.reserve(paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        QByteArray bytes = paths[i];
        // A single trailing zero byte is dropped. Any other zero byte refuses the whole call with
        // nothing opened; the message counts paths from one and shows up to 200 bytes of the path,
        // with each zero written as \0.
        if (bytes.endsWith('\0'))
            bytes.chop(1);
        if (bytes.contains('\0')) {
            QString shown = QString::fromUtf8(bytes.left(200));
            shown.replace(QChar(0), QStringLiteral("\\0"));
            refuse(QStringLiteral("path %1 holds a zero byte: %2").arg(i + 1).arg(shown));
            return;
        }
        given << FilePath::FromBytes(std::move(bytes));
    }
    const QStringList problems = open_ ? open_(given) : QStringList();
    // Only a call that opened none of its paths is refused. Partly opened calls succeed, and an
    // empty list or a missing opener never fails.
    if (!given.isEmpty() && problems.size() == given.size())
        refuse(ProblemsInBrief(problems));
}

void PlayerBus::refuse(const QString& why)
{
    qCWarning(lcDesktop).noquote() << "refused over the bus:" << why;
    // A direct C++ caller only gets the log line; sendErrorReply makes Qt answer the bus call with
    // this error instead of an empty reply.
    if (calledFromDBus())
        sendErrorReply(QDBusError::InvalidArgs, why);
}

PlayerBusAdaptor::PlayerBusAdaptor(PlayerBus* bus)
    : QDBusAbstractAdaptor(bus)
    , bus_(bus)
{
}

}  // namespace corvan
