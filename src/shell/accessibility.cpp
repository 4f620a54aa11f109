#include "shell/accessibility.h"

#include "shell/form2_controls.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

namespace corvan {

namespace {

// Set on the labels that act as buttons: "button", or "toggle" with the
// caption that marks it on.
constexpr const char* kRoleProperty = "corvan-accessible-role";
constexpr const char* kOnCaptionProperty = "corvan-accessible-on";

// Every label of the window: a label that only shows state reads as its
// caption; one marked as a button (or a toggle) is one. The mark is read at
// each question, so an interface made before the marks were set still
// answers right.
class LabelButton : public QAccessibleWidget {
public:
    explicit LabelButton(ClickLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QAccessible::Role role() const override
    {
        if (Toggle(Label()))
            return QAccessible::CheckBox;
        return Acts(Label()) ? QAccessible::Button : QAccessible::StaticText;
    }

    QString text(QAccessible::Text t) const override
    {
        const QString name = widget()->accessibleName();
        if (t == QAccessible::Name)
            return name.isEmpty() ? Label()->text() : name;
        // A label named for what it shows (the clock) gives what it shows
        // as its value.
        if (t == QAccessible::Value && !name.isEmpty() && !Acts(Label()))
            return Label()->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (Toggle(Label())) {
            s.checkable = true;
            s.checked = Label()->text() == Label()->property(kOnCaptionProperty).toString();
        }
        return s;
    }

    QStringList actionNames() const override
    {
        if (!Acts(Label()))
            return {};
        return {Toggle(Label()) ? toggleAction() : pressAction()};
    }

    void doAction(const QString& action) override
    {
        if (Acts(Label()) && (action == pressAction() || action == toggleAction()))
            Label()->Click();
    }

private:
    static bool Acts(const QObject* label) { return label->property(kRoleProperty).isValid(); }
    static bool Toggle(const QObject* label) { return label->property(kRoleProperty).toString() == u"toggle"; }
    ClickLabel* Label() const { return static_cast<ClickLabel*>(widget()); }
};

// A control that holds a value and steps it: Increase and Decrease move it
// by its step.
class SteppedValue : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    using QAccessibleWidget::QAccessibleWidget;

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                                : QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return currentValue().toString();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }

    void doAction(const QString& action) override
    {
        const double step = minimumStepSize().toDouble();
        if (action == increaseAction())
            setCurrentValue(currentValue().toDouble() + step);
        else if (action == decreaseAction())
            setCurrentValue(currentValue().toDouble() - step);
    }
};

// The spin control: a value from its minimum to its maximum, stepped by one.
class SpinControl : public SteppedValue {
public:
    explicit SpinControl(UpDown* upDown)
        : SteppedValue(upDown, QAccessible::SpinBox)
    {
    }

    QVariant currentValue() const override { return Control()->Value(); }
    void setCurrentValue(const QVariant& value) override { Control()->SetValue(value.toInt()); }
    QVariant maximumValue() const override { return Control()->Maximum(); }
    QVariant minimumValue() const override { return Control()->Minimum(); }
    QVariant minimumStepSize() const override { return 1; }

private:
    UpDown* Control() const { return static_cast<UpDown*>(widget()); }
};

// The seek bar: the position in seconds, moved ten seconds a step as the
// seek buttons move it.
class SeekSlider : public SteppedValue {
public:
    explicit SeekSlider(SeekBar* bar)
        : SteppedValue(bar, QAccessible::Slider)
    {
    }

    QVariant currentValue() const override { return Bar()->Position(); }
    void setCurrentValue(const QVariant& value) override { Bar()->MoveTo(value.toDouble()); }
    QVariant maximumValue() const override { return Bar()->Length(); }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 10.0; }

private:
    SeekBar* Bar() const { return static_cast<SeekBar*>(widget()); }
};

QAccessibleInterface* Describe(const QString& className, QObject* object)
{
    if (className == u"corvan::ClickLabel")
        return new LabelButton(static_cast<ClickLabel*>(object));
    if (className == u"corvan::UpDown")
        return new SpinControl(static_cast<UpDown*>(object));
    if (className == u"corvan::SeekBar")
        return new SeekSlider(static_cast<SeekBar*>(object));
    if (className == u"corvan::Announcer")
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    return nullptr;
}

void AsButton(ClickLabel* label, const QString& name = {})
{
    label->setProperty(kRoleProperty, QStringLiteral("button"));
    if (!name.isEmpty())
        label->setAccessibleName(name);
}

}  // namespace

void InstallAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(&Describe);
        return true;
    }();
    (void)installed;
}

Announcer::Announcer(QWidget* window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("Announcer"));
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void Announcer::Announce(const QString& text)
{
    if (text.isEmpty())
        return;
    hide();
    setAccessibleName(text);
    show();
}

void DescribeForAccessibility(Form2Controls& c)
{
    InstallAccessibility();

    // Picture buttons: their tooltips, which some rewrite while pointed at.
    for (PictureButton* button :
         {c.Command22, c.Command12, c.Command13, c.Command14, c.Command15, c.Command16, c.Command19, c.Command20,
          c.Command11, c.Command23, c.Command9, c.Command10, c.Command21})
        button->setAccessibleName(button->toolTip().trimmed());

    // The picture buttons of the play options, out of sight: the options'
    // captions.
    c.Command17->setAccessibleName(c.Check3->text());
    c.Command18->setAccessibleName(c.Check1->text());
    // The arrows of the spin control.
    for (QWidget* arrow : c.UpDown1->findChildren<QWidget*>()) {
        if (arrow->objectName() == u"up")
            arrow->setAccessibleName(QStringLiteral("Up"));
        else if (arrow->objectName() == u"down")
            arrow->setAccessibleName(QStringLiteral("Down"));
    }

    AsButton(c.Image4, QStringLiteral("Minimize"));
    AsButton(c.Image3, QStringLiteral("Close"));
    c.Label11->setProperty(kRoleProperty, QStringLiteral("toggle"));
    c.Label11->setProperty(kOnCaptionProperty, QStringLiteral("X"));
    c.Label11->setAccessibleName(QStringLiteral("Mute"));
    // The text labels that act as buttons: their captions, their tooltips
    // where these say more.
    for (ClickLabel* label : {c.Label7, c.Label9, c.Label10, c.Label8, c.Label19, c.Label12, c.Label13, c.Label6}) {
        AsButton(label);
        if (label->toolTip() != label->text())
            label->setAccessibleDescription(label->toolTip());
    }

    // The clock is rewritten twice a second: named for what it is, its
    // text is read as its value and does not announce every tick (a label
    // without a name of its own says each new text is a new name).
    c.Label15->setAccessibleName(QStringLiteral("Time"));

    c.Drive1->setAccessibleName(QStringLiteral("Drives"));
    c.Dir1->setAccessibleName(QStringLiteral("Folders"));
    c.File1->setAccessibleName(QStringLiteral("Files"));
    c.List1->setAccessibleName(QStringLiteral("Playlist"));
    c.Slider1->setAccessibleName(QStringLiteral("Volume"));
    c.UpDown1->setAccessibleName(QStringLiteral("Volume"));
    c.MediaPlayer1->setAccessibleName(c.MediaPlayer1->toolTip());
    c.Text1->setAccessibleName(QStringLiteral("Search Song in Playlist"));
    c.Text1->setAccessibleDescription(c.Text1->toolTip());
    c.Text5->setAccessibleName(QStringLiteral("Path to play"));
    c.Combo1->setAccessibleName(QStringLiteral("Pattern of the media search"));
    c.Option3->setAccessibleDescription(QStringLiteral("Balance to the left"));
    c.Option2->setAccessibleDescription(QStringLiteral("Balance in the centre"));
    c.Option1->setAccessibleDescription(QStringLiteral("Balance to the right"));

    // The keyboard: Tab walks what a person sees and acts on in reading
    // order, top to bottom and left to right (the hidden search controls
    // take their turn when they show); what lies out of sight is left out.
    const QList<QWidget*> order{
        c.Image4,    c.Image3,       c.Check1,    c.Check3,    c.Check2,    c.Check4,    c.Option3,   c.Option2,
        c.Option1,   c.MediaPlayer1, c.Drive1,    c.Dir1,      c.File1,     c.List1,     c.Combo1,    c.Command21,
        c.Check5,    c.Text1,        c.Label11,   c.Command22, c.Command12, c.Command13, c.Command14, c.Command15,
        c.Command16, c.Command19,    c.Command20, c.Command11, c.Command23, c.Command9,  c.Command10, c.UpDown1};
    for (QWidget* w :
         {static_cast<QWidget*>(c.Image4), static_cast<QWidget*>(c.Image3), static_cast<QWidget*>(c.Label11),
          static_cast<QWidget*>(c.MediaPlayer1), static_cast<QWidget*>(c.UpDown1)})
        w->setFocusPolicy(Qt::StrongFocus);
    for (QWidget* w :
         {static_cast<QWidget*>(c.Command8), static_cast<QWidget*>(c.Command6), static_cast<QWidget*>(c.Command2),
          static_cast<QWidget*>(c.Command1), static_cast<QWidget*>(c.Command4), static_cast<QWidget*>(c.Command5),
          static_cast<QWidget*>(c.Command7), static_cast<QWidget*>(c.Stop), static_cast<QWidget*>(c.Open),
          static_cast<QWidget*>(c.Command17), static_cast<QWidget*>(c.Command18)})
        w->setFocusPolicy(Qt::NoFocus);
    // Focused by code (the volume commands give it the focus), never by Tab.
    c.Slider1->setFocusPolicy(Qt::ClickFocus);
    c.Text5->setFocusPolicy(Qt::ClickFocus);
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace corvan
