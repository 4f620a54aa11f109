#pragma once

#include <QDBusConnection>

namespace corvan {

class Mpris;

// Puts `player` on `bus` at kMprisObjectPath under kMprisServiceName (a
// second player running at the same time takes kMprisServiceName +
// ".instance" + its process id) and sends its change signals. Every call is
// answered here: a property written with a value of another type than its
// own, or a call with arguments of the wrong types, gets an error. False
// when the bus refuses the object or both names.
bool PublishMpris(Mpris& player, QDBusConnection bus);

// PublishMpris on the desktop's session bus; false, and nothing done, when
// there is no session bus.
bool PublishOnSessionBus(Mpris& player);

}  // namespace corvan
