/*
 * Puts the remote control on D-Bus by hand. Interfaces() builds, once, a table of the two
 * interfaces, with read and write closures for each property and a call closure for each method,
 * all working on Mpris. MprisObject answers every call from that table: the Properties interface's
 * Get, GetAll and Set as well as the methods, each signature checked first. It builds its
 * introspection from the same table, so a new property or method is a new table entry.
 * PublishMpris registers the object and a service name, and forwards Mpris's PropertiesChanged and
 * Seeked as bus signals.
 */
#include "desktop/mpris_bus.h"

#include "desktop/desktop_log.h"
#include "desktop/mpris.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <functional>
#include <vector>

namespace corvan {

namespace {

QString PropertiesInterface()
{
    return QStringLiteral("org.freedesktop.DBus.Properties");
}

// One row of the property table. `signature` is the D-Bus type that both the introspection and
// Set's type check use.
struct Property {
    QString name;
    QString signature;
    std::function<QVariant(Mpris&)> read;
    // Empty: read only. Given the value already checked to be of the
    // property's own type.
    std::function<void(Mpris&, const QVariant&)> write;
};

// One row of the method table. A call is dispatched only when its message signature equals
// `signature` exactly.
struct Method {
    QString name;
    QString signature;     // of its arguments
    QStringList argNames;  // for the introspection
    // Returns an error text for the caller, empty when done.
    std::function<QString(Mpris&, const QVariantList&)> call;
};

struct Interface {
    QString name;
    std::vector<Property> properties;
    std::vector<Method> methods;
    QString signals;  // introspection of its signals
};

// Wraps a getter: its return value becomes a QVariant of the same type. With no setter, the
// property reads as read-only.
template <typename T>
Property Readable(const QString& name, const QString& signature, T (Mpris::*get)() const)
{
    return {name, signature, [get](Mpris& m) { return QVariant::fromValue((m.*get)()); }, {}};
}

Property Constant(const QString& name, const QString& signature, const QVariant& value)
{
    return {name, signature, [value](Mpris&) { return value; }, {}};
}

// The value handed in has already passed the signature check in properties(), so value<T>()
// converts a variant that already holds T.
template <typename T>
Property Writable(const QString& name, const QString& signature, T (Mpris::*get)() const, void (Mpris::*set)(T))
{
    return {name, signature, [get](Mpris& m) { return QVariant::fromValue((m.*get)()); },
            [set](Mpris& m, const QVariant& v) { (m.*set)(v.value<T>()); }};
}

// A separate overload for string setters, which take const QString& and so would not fit the
// template's void (Mpris::*)(T) with T = QString.
Property Writable(const QString& name, const QString& signature, QString (Mpris::*get)() const,
                  void (Mpris::*set)(const QString&))
{
    return {name, signature, [get](Mpris& m) { return QVariant((m.*get)()); },
            [set](Mpris& m, const QVariant& v) { (m.*set)(v.toString()); }};
}

// A method without arguments. Its empty signature means any call that passes an argument is
// refused with InvalidArgs.
Method Plain(const QString& name, void (Mpris::*run)())
{
    return {name, QString(), {}, [run](Mpris& m, const QVariantList&) {
                (m.*run)();
                return QString();
            }};
}

const std::vector<Interface>& Interfaces()
{
    // Built on the first call and never changed afterwards, so the pointers that FindInterface and
    // properties() hand out stay valid.
    static const std::vector<Interface> interfaces = [] {
        std::vector<Interface> all;
        const auto yes = QVariant(true);
        // The root interface holds constants only, plus Raise and Quit, and has no signals.
        all.push_back({kMprisRootInterface.toString(),
                       {Constant(QStringLiteral("CanQuit"), QStringLiteral("b"), yes),
                        Constant(QStringLiteral("CanRaise"), QStringLiteral("b"), yes),
                        Constant(QStringLiteral("HasTrackList"), QStringLiteral("b"), false),
                        Constant(QStringLiteral("Identity"), QStringLiteral("s"), kMprisIdentity.toString()),
                        Constant(QStringLiteral("DesktopEntry"), QStringLiteral("s"), kMprisDesktopEntry.toString()),
                        Constant(QStringLiteral("SupportedUriSchemes"), QStringLiteral("as"),
                                 QStringList{QStringLiteral("file")}),
                        Constant(QStringLiteral("SupportedMimeTypes"), QStringLiteral("as"),
                                 QStringList{QStringLiteral("audio/mpeg"), QStringLiteral("audio/x-wav"),
                                             QStringLiteral("audio/x-ms-wma"), QStringLiteral("video/x-ms-wmv"),
                                             QStringLiteral("audio/midi")})},
                       {Plain(QStringLiteral("Raise"), &Mpris::Raise), Plain(QStringLiteral("Quit"), &Mpris::Quit)},
                       {}});
        // The player interface. Its only signal, Seeked, appears in the introspection as
        // ready-made XML, while PropertiesChanged belongs to the Properties interface.
        all.push_back(
            {kMprisPlayerInterface.toString(),
             {Readable(QStringLiteral("PlaybackStatus"), QStringLiteral("s"), &Mpris::PlaybackStatus),
              Writable(QStringLiteral("LoopStatus"), QStringLiteral("s"), &Mpris::LoopStatus, &Mpris::SetLoopStatus),
              Writable(QStringLiteral("Rate"), QStringLiteral("d"), &Mpris::Rate, &Mpris::SetRate),
              Writable(QStringLiteral("Shuffle"), QStringLiteral("b"), &Mpris::Shuffle, &Mpris::SetShuffle),
              Readable(QStringLiteral("Metadata"), QStringLiteral("a{sv}"), &Mpris::Metadata),
              Writable(QStringLiteral("Volume"), QStringLiteral("d"), &Mpris::Volume, &Mpris::SetVolume),
              Readable(QStringLiteral("Position"), QStringLiteral("x"), &Mpris::Position),
              Readable(QStringLiteral("MinimumRate"), QStringLiteral("d"), &Mpris::MinimumRate),
              Readable(QStringLiteral("MaximumRate"), QStringLiteral("d"), &Mpris::MaximumRate),
              Constant(QStringLiteral("CanGoNext"), QStringLiteral("b"), yes),
              Constant(QStringLiteral("CanGoPrevious"), QStringLiteral("b"), yes),
              Constant(QStringLiteral("CanPlay"), QStringLiteral("b"), yes),
              Constant(QStringLiteral("CanPause"), QStringLiteral("b"), yes),
              Constant(QStringLiteral("CanSeek"), QStringLiteral("b"), yes),
              Constant(QStringLiteral("CanControl"), QStringLiteral("b"), yes)},
             {Plain(QStringLiteral("Next"), &Mpris::Next),
              Plain(QStringLiteral("Previous"), &Mpris::Previous),
              Plain(QStringLiteral("Pause"), &Mpris::Pause),
              Plain(QStringLiteral("PlayPause"), &Mpris::PlayPause),
              Plain(QStringLiteral("Stop"), &Mpris::Stop),
              Plain(QStringLiteral("Play"), &Mpris::Play),
              {QStringLiteral("Seek"),
               QStringLiteral("x"),
               {QStringLiteral("Offset")},
               [](Mpris& m, const QVariantList& args) {
                   // args.at(0) exists because the message signature was checked to be "x" before
                   // this runs.
                   m.Seek(args.at(0).toLongLong());
                   return QString();
               }},
              {QStringLiteral("SetPosition"),
               QStringLiteral("ox"),
               {QStringLiteral("TrackId"), QStringLiteral("Position")},
               [](Mpris& m, const QVariantList& args) {
                   // The checked signature "ox" fixes the order: object path, then 64-bit position
                   // in microseconds.
                   m.SetPosition(args.at(0).value<QDBusObjectPath>(), args.at(1).toLongLong());
                   return QString();
               }},
              {QStringLiteral("OpenUri"),
               QStringLiteral("s"),
               {QStringLiteral("Uri")},
               [](Mpris& m, const QVariantList& args) { return m.OpenUri(args.at(0).toString()); }}},
             QStringLiteral("    <signal name=\"Seeked\"><arg name=\"Position\" type=\"x\"/></signal>\n")});
        return all;
    }();
    return interfaces;
}

const Interface* FindInterface(const QString& name)
{
    for (const Interface& i : Interfaces()) {
        if (i.name == name)
            return &i;
    }
    return nullptr;
}

// The D-Bus type a value arrived as. The bus's own conversions would take
// "yes" for true and "0.5" for 0.5; a property takes only its own type.
QString SignatureOf(const QVariant& value)
{
    // typeToSignature gives null for a type with no D-Bus signature. That becomes an empty string,
    // which matches no property. Example: an int32 sent for Rate arrives as "i", not "d", and is
    // refused.
    const char* signature = QDBusMetaType::typeToSignature(value.metaType());
    return signature ? QString::fromLatin1(signature) : QString();
}

// The remote control's object on the bus, answering every call itself, so
// that what does not fit (a property written with a value of another type,
// a URI that names no file) gets an error back, not a silent success.
class MprisObject : public QDBusVirtualObject {
public:
    explicit MprisObject(Mpris& player)
        : QDBusVirtualObject(&player)
        , player_(player)
    {
    }

    QString introspect(const QString&) const override
    {
        // Each interface's properties with read or readwrite access, its methods' arguments as
        // in-arguments, and its signal XML, all from the same table the calls are served from.
        QString xml;
        for (const Interface& i : Interfaces()) {
            xml += QStringLiteral("  <interface name=\"%1\">\n").arg(i.name);
            for (const Property& p : i.properties)
                xml += QStringLiteral("    <property name=\"%1\" type=\"%2\" access=\"%3\"/>\n")
                           .arg(p.name, p.signature.toHtmlEscaped(), p.write ? u"readwrite"_qs : u"read"_qs);
            for (const Method& m : i.methods) {
                xml += QStringLiteral("    <method name=\"%1\">").arg(m.name);
                // Each argument's type is one character of the method's signature. Every argument
                // type in the table must therefore be a single character, as x, o and s are.
                for (qsizetype a = 0; a < m.argNames.size(); ++a)
                    xml += QStringLiteral("<arg name=\"%1\" type=\"%2\" direction=\"in\"/>")
                               .arg(m.argNames[a], m.signature.mid(a, 1));
                xml += QStringLiteral("</method>\n");
            }
            xml += i.signals;
            xml += QStringLiteral("  </interface>\n");
        }
        return xml;
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        QDBusConnection bus = connection;
        // Property calls are caught before the interface lookup: they arrive on the Properties
        // interface, and the interface they concern is their first argument.
        if (message.interface() == PropertiesInterface())
            return properties(message, bus);
        const Interface* face = FindInterface(message.interface());
        if (!face)
            return false;  // the introspection and unknown calls are Qt's to answer
        for (const Method& m : face->methods) {
            if (m.name != message.member())
                continue;
            // The signature must match exactly. A wrong one is answered with an error naming the
            // expected one, and the method does not run.
            if (message.signature() != m.signature)
                return reply(bus, message.createErrorReply(QDBusError::InvalidArgs,
                                                           QStringLiteral("%1 takes (%2)").arg(m.name, m.signature)));
            const QString why = m.call(player_, message.arguments());
            if (!why.isEmpty()) {
                qCWarning(lcDesktop).noquote() << "refused over the bus:" << why;
                return reply(bus, message.createErrorReply(QDBusError::InvalidArgs, why));
            }
            // Success is an empty reply. Every path through reply() returns true, telling Qt the
            // message is handled.
            return reply(bus, message.createReply());
        }
        return false;
    }

private:
    bool reply(QDBusConnection& bus, const QDBusMessage& answer)
    {
        bus.send(answer);
        return true;
    }

    bool properties(const QDBusMessage& message, QDBusConnection& bus)
    {
        const QVariantList args = message.arguments();
        const QString member = message.member();
        // No arguments, or an interface not in the table, leave `face` null.
        const Interface* face = args.isEmpty() ? nullptr : FindInterface(args.at(0).toString());
        const auto error = [&](QDBusError::ErrorType type, const QString& text) {
            return reply(bus, message.createErrorReply(type, text));
        };
        // GetAll for an unknown interface answers an empty map rather than an error.
        if (member == u"GetAll" && message.signature() == u"s") {
            QVariantMap all;
            if (face) {
                player_.Refresh();
                for (const Property& p : face->properties)
                    all.insert(p.name, p.read(player_));
            }
            return reply(bus, message.createReply(QVariant::fromValue(all)));
        }
        const Property* property = nullptr;
        // args.at(1) is read only when there are at least two arguments; each member's exact
        // signature is checked below.
        if (face && args.size() >= 2) {
            for (const Property& p : face->properties) {
                if (p.name == args.at(1).toString())
                    property = &p;
            }
        }
        // A Get or Set whose signature is off does not match here and ends at the no-such-method
        // error below.
        if (member == u"Get" && message.signature() == u"ss") {
            if (!property)
                return error(QDBusError::UnknownProperty, QStringLiteral("no such property"));
            // A read first looks at the player, so that an answer is never
            // older than the change signals already sent.
            player_.Refresh();
            return reply(bus, message.createReply(QVariant::fromValue(QDBusVariant(property->read(player_)))));
        }
        if (member == u"Set" && message.signature() == u"ssv") {
            if (!property)
                return error(QDBusError::UnknownProperty, QStringLiteral("no such property"));
            if (!property->write)
                return error(QDBusError::PropertyReadOnly, QStringLiteral("%1 is read only").arg(property->name));
            // Set carries its value wrapped in a variant, which is unwrapped before its type is
            // compared.
            const QVariant value = args.at(2).value<QDBusVariant>().variant();
            if (SignatureOf(value) != property->signature) {
                const QString why = QStringLiteral("%1 takes a value of type %2, not %3")
                                        .arg(property->name, property->signature, SignatureOf(value));
                qCWarning(lcDesktop).noquote() << "refused over the bus:" << why;
                return error(QDBusError::InvalidArgs, why);
            }
            // Each of the four setters calls Refresh when it accepts the value, which emits
            // PropertiesChanged if the value actually moved.
            property->write(player_, value);
            return reply(bus, message.createReply());
        }
        // Reached by any other member of the Properties interface, and by Get or Set with the
        // wrong signature.
        return error(QDBusError::UnknownMethod, QStringLiteral("no such method"));
    }

    Mpris& player_;
};

}  // namespace

bool PublishMpris(Mpris& player, QDBusConnection bus)
{
    if (!bus.isConnected())
        return false;
    // An object made by an earlier call is reused, so publishing again does not add a second one
    // under the player.
    auto* object = player.findChild<QDBusVirtualObject*>(QString(), Qt::FindDirectChildrenOnly);
    if (!object)
        object = new MprisObject(player);
    const QString path = kMprisObjectPath.toString();
    // SingleNode: this object answers for its own path only, not for paths below it.
    if (!bus.registerVirtualObject(path, object, QDBusConnection::SingleNode))
        return false;
    const QString name = kMprisServiceName.toString();
    // When the well-known name is taken, a name with ".instance" and the process id is tried, so a
    // second running player still gets on the bus.
    if (!bus.registerService(name)
        && !bus.registerService(name + QStringLiteral(".instance")
                                + QString::number(QCoreApplication::applicationPid()))) {
        // Without a name, the object is taken off its path again, leaving the bus as it was.
        bus.unregisterObject(path);
        return false;
    }
    // The connections use the object as context, so they end when it is destroyed. The empty list
    // is PropertiesChanged's invalidated properties, since every changed value is sent in full.
    QObject::connect(&player, &Mpris::PropertiesChanged, object,
                     [bus, path](const QString& interface, const QVariantMap& changed) mutable {
                         QDBusMessage signal = QDBusMessage::createSignal(path, PropertiesInterface(),
                                                                          QStringLiteral("PropertiesChanged"));
                         signal << interface << changed << QStringList();
                         bus.send(signal);
                     });
    QObject::connect(&player, &Mpris::Seeked, object, [bus, path](qlonglong positionUs) mutable {
        QDBusMessage signal = QDBusMessage::createSignal(path, kMprisPlayerInterface.toString(),
                                                         QStringLiteral("Seeked"));
        signal << positionUs;
        bus.send(signal);
    });
    return true;
}

// For callers without a connection of their own; PublishMpris checks the connection as well.
bool PublishOnSessionBus(Mpris& player)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && PublishMpris(player, bus);
}

}  // namespace corvan
