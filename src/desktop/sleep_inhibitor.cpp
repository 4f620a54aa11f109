/*
 * Holds off suspend while music plays by asking, in turn, the desktop portal and the screen saver
 * on the session bus, then the login manager on the system bus, until one agrees. SetPlaying
 * drives it: wanted_ follows playback, asking_ marks a call in flight, via_ names the service that
 * holds, and refused_ records that all three said no. Each call is asynchronous. Its reply handler
 * moves on to the next service, keeps the handle the holder gave, or lets that handle go at once
 * when playback has since stopped. release returns what via_ names.
 */
#include "desktop/sleep_inhibitor.h"

#include "desktop/desktop_log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace corvan {

namespace {

const QString kWho = QStringLiteral("Corvan Media Player");
const QString kWhy = QStringLiteral("Playing music");

// The portal's Inhibit flag for suspending the machine.
constexpr uint kPortalSuspend = 4;

QDBusMessage PortalInhibit()
{
    QDBusMessage m = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
    m << QString() << kPortalSuspend << QVariantMap{{QStringLiteral("reason"), kWhy}};
    return m;
}

QDBusMessage ScreenSaverInhibit()
{
    QDBusMessage m = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("Inhibit"));
    m << kWho << kWhy;
    return m;
}

QDBusMessage LoginInhibit()
{
    QDBusMessage m = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    // login1's Inhibit takes what, who, why and mode, and answers with a file descriptor that
    // keeps the lock while it is open.
    m << QStringLiteral("idle") << kWho << kWhy << QStringLiteral("block");
    return m;
}

}  // namespace

SleepInhibitor::SleepInhibitor(QDBusConnection session, QDBusConnection system, QObject* parent)
    : QObject(parent)
    , session_(std::move(session))
    , system_(std::move(system))
{
}

SleepInhibitor::~SleepInhibitor()
{
    // Lets go of any held inhibition; a call still in flight is not waited for.
    wanted_ = false;
    release();
}

void SleepInhibitor::SetPlaying(bool playing)
{
    // Refused by every way: asked again only when playing starts anew.
    if (!playing)
        refused_ = false;
    wanted_ = playing;
    // Starting while a call is out, or while an inhibition is held, asks nothing new. Stopping
    // while a call is out leaves the release to its reply handler, which checks wanted_.
    if (playing && via_ == Via::None && !asking_ && !refused_)
        ask(Via::Portal);
    else if (!playing && !asking_)
        release();
}

// Each in turn, never waiting on the window's thread: an answer that comes
// when playing has stopped meanwhile is let go at once.
void SleepInhibitor::ask(Via via)
{
    QDBusConnection* bus = nullptr;
    QDBusMessage message;
    switch (via) {
    case Via::Portal:
        bus = &session_;
        message = PortalInhibit();
        break;
    case Via::ScreenSaver:
        bus = &session_;
        message = ScreenSaverInhibit();
        break;
    case Via::Login:
        bus = &system_;
        message = LoginInhibit();
        break;
    case Via::None:
        // All three failed. This counts as refused only if playback still wants it; a later
        // SetPlaying(false) clears it either way.
        refused_ = wanted_;
        return;
    }
    const Via next = via == Via::Portal ? Via::ScreenSaver : via == Via::ScreenSaver ? Via::Login : Via::None;
    // A bus that is not connected is skipped at once, without a call.
    if (!bus->isConnected()) {
        ask(next);
        return;
    }
    asking_ = true;
    // The reply is handled on this object's thread, at the latest after 5 seconds. The watcher is
    // this object's child and is deleted once it has finished.
    auto* watcher = new QDBusPendingCallWatcher(bus->asyncCall(message, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, via, next] {
        watcher->deleteLater();
        asking_ = false;
        const QDBusMessage reply = watcher->reply();
        // An error, a timeout or an empty reply moves on to the next service.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            qCDebug(lcDesktop) << "no inhibition through" << static_cast<int>(via) << reply.errorMessage();
            ask(next);
            return;
        }
        via_ = via;
        const QVariant value = reply.arguments().constFirst();
        // Each service gives back what release needs: the portal a request object to Close, the
        // screen saver a cookie for UnInhibit, the login manager a file descriptor.
        if (via == Via::Portal)
            portalRequest_ = value.value<QDBusObjectPath>();
        else if (via == Via::ScreenSaver)
            screenSaverCookie_ = value.toUInt();
        else
            loginLock_ = value.value<QDBusUnixFileDescriptor>();
        qCDebug(lcDesktop) << "suspend for idleness held off through" << static_cast<int>(via);
        if (!wanted_)
            release();
    });
}

void SleepInhibitor::release()
{
    // Release calls are sent without waiting for their replies.
    switch (via_) {
    case Via::None:
        return;
    case Via::Portal:
        session_.asyncCall(
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"), portalRequest_.path(),
                                           QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Close")));
        break;
    case Via::ScreenSaver: {
        QDBusMessage m = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("UnInhibit"));
        m << screenSaverCookie_;
        session_.asyncCall(m);
        break;
    }
    case Via::Login:
        // The login manager lets go when the last copy of its lock closes.
        loginLock_ = QDBusUnixFileDescriptor();
        break;
    }
    // Setting via_ back to None lets the next start ask again, beginning with the portal.
    via_ = Via::None;
}

}  // namespace corvan
