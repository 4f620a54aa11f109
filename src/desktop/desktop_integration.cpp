/*
 * Wires the window to the desktop. The remote control is built at once and dropped URLs open
 * through it. Once the window has been exposed, it offers the remote control and the player's own
 * object on the session bus, and ties a sleep inhibitor to the engine's play state. Drops and the
 * player's bus object both open paths through Open, which refreshes the remote control so the bus
 * hears of the new file at once.
 */
#include "desktop/desktop_integration.h"

#include "desktop/desktop_log.h"
#include "desktop/mpris.h"
#include "desktop/mpris_bus.h"
#include "desktop/open_in_window.h"
#include "desktop/player_bus.h"
#include "desktop/sleep_inhibitor.h"
#include "engine/media_engine.h"
#include "shell/after_exposed.h"
#include "shell/form2.h"

#include <QDBusError>

namespace corvan {

namespace {

// The paths of dropped URLs, escapes and all, so that a name that is not
// UTF-8 comes through as its bytes.
QList<FilePath> DroppedPaths(const QList<QUrl>& urls)
{
    QList<FilePath> paths;
    for (const QUrl& url : urls) {
        const FilePath path = FilePath::FromUri(url.toEncoded());
        if (!path.IsEmpty())
            paths << path;
    }
    return paths;
}

QStringList Open(Form2& form, Mpris& mpris, const QList<FilePath>& paths)
{
    const OpenPlan plan = PlanOpening(paths);
    if (!plan.problems.isEmpty())
        qCWarning(lcDesktop).noquote() << "cannot open" << ProblemsInBrief(plan.problems);
    // Whatever the plan holds is opened even when some paths had problems. Those problems are only
    // logged and handed back to the caller; a drop ignores them.
    OpenInWindow(form, plan);
    mpris.Refresh();
    return plan.problems;
}

}  // namespace

void AttachToDesktop(Form2& form, QDBusConnection session)
{
    Mpris* mpris = WireMpris(form);
    QObject::connect(&form, &Form2::Dropped, mpris,
                     [&form, mpris](const QList<QUrl>& urls) { Open(form, *mpris, DroppedPaths(urls)); });

    // Reaching the buses takes round trips the first frame need not wait for.
    AfterExposed(form, [&form, mpris, session] {
        if (session.isConnected()) {
            if (!PublishMpris(*mpris, session))
                qCWarning(lcDesktop) << "the remote control could not be offered on the session bus:"
                                     << session.lastError().message();
            auto* player = new PlayerBus(
                [&form, mpris](const QList<FilePath>& paths) { return Open(form, *mpris, paths); }, mpris);
            new PlayerBusAdaptor(player);
            QDBusConnection bus = session;
            // A copy, because the captured connection is const inside this lambda and registering
            // an object needs a non-const one.
            if (!bus.registerObject(kPlayerObjectPath.toString(), player, QDBusConnection::ExportAdaptors))
                qCWarning(lcDesktop) << "the player's interface could not be offered:" << bus.lastError().message();
        }
        // Made even when the session bus is not connected. Its connections use it as context, and
        // the form owns it.
        auto* inhibitor = new SleepInhibitor(session, QDBusConnection::systemBus(), &form);
        MediaEngine& engine = form.Engine();
        const auto follow = [inhibitor, &engine] {
            inhibitor->SetPlaying(engine.State() == MediaEngine::PlayState::Playing);
        };
        QObject::connect(&engine, &MediaEngine::StateChanged, inhibitor, follow);
        // Called once now, so a file already playing when this runs is covered before the next
        // state change.
        follow();
        QObject::connect(&form, &Form2::Unloading, inhibitor, [inhibitor] { inhibitor->SetPlaying(false); });
    });
}

}  // namespace corvan
