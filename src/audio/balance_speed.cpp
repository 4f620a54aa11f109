/*
 * Turns the three balance buttons into engine balance settings and keeps the speed menu to at most
 * one checked item, whose rate is written to the engine on every tick. The Balance slots only
 * check a button, and the engine changes when OptionSelected is handed that button.
 */
#include "audio/balance_speed.h"

#include "engine/media_engine.h"

#include <QAction>
#include <QRadioButton>

#include <algorithm>

namespace corvan {

BalanceSpeed::BalanceSpeed(const BalanceSpeedControls& controls, MediaEngine& engine, QObject* parent)
    : QObject(parent)
    , c_(controls)
    , engine_(engine)
{
}

void BalanceSpeed::BalanceLeft()
{
    c_.Option3->setChecked(true);
}
void BalanceSpeed::BalanceCenter()
{
    c_.Option2->setChecked(true);
}
void BalanceSpeed::BalanceRight()
{
    c_.Option1->setChecked(true);
}

void BalanceSpeed::OptionSelected(QRadioButton* option)
{
    if (option == c_.Option3)
        engine_.SetBalance(MediaEngine::kBalanceLeft);
    else if (option == c_.Option2)
        engine_.SetBalance(0);
    else if (option == c_.Option1)
        engine_.SetBalance(MediaEngine::kBalanceRight);
}

void BalanceSpeed::ChooseSpeed(QAction* item)
{
    // An action not in the speed list leaves every mark as it was.
    if (std::find(c_.speedItems.begin(), c_.speedItems.end(), item) == c_.speedItems.end())
        return;
    for (QAction* a : c_.speedItems)
        a->setChecked(a == item);
}

double BalanceSpeed::MarkedRate() const
{
    // The first checked item's position picks the rate at the same position in kSpeedRates; with
    // none checked the rate is kUnmarkedRate.
    for (std::size_t i = 0; i < c_.speedItems.size(); ++i) {
        if (c_.speedItems[i]->isChecked())
            return kSpeedRates[i];
    }
    return kUnmarkedRate;
}

void BalanceSpeed::Tick()
{
    // Written whether or not it changed; the engine ignores a rate it
    // already has, and keeps the rate for every file it opens.
    engine_.SetRate(MarkedRate());
}

}  // namespace corvan
