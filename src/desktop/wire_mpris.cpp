#include "shell/after_exposed.h"
#include "shell/form2.h"
#include "desktop/mpris.h"
#include "shell/wiring.h"
#include "engine/media_engine.h"

#include <QAction>

namespace corvan {

Mpris* WireMpris(Form2& form)
{
    Form2Controls& c = form.Controls();
    Form2Menu& m = form.Menu();
    auto* mpris = new Mpris(form);

    // The options and the speed are told the moment their controls change,
    // the engine's state, volume, speed, length and tags the moment it says
    // they did. A speed item's marks are only final once its command has run
    // (Qt's own toggle is undone first): its choice is looked at after that,
    // which the order of wiring (after WireAudio) gives.
    for (QCheckBox* box : {c.Check1, c.Check3})
        QObject::connect(box, &QCheckBox::stateChanged, mpris, &Mpris::Refresh);
    for (QAction* item : {m.mnupopup25, m.mnupopup50, m.mnupopup100, m.mnupopup150, m.mnupopup200})
        QObject::connect(item, &QAction::triggered, mpris, &Mpris::Refresh);
    MediaEngine& engine = form.Engine();
    for (auto changed :
         {&MediaEngine::StateChanged, &MediaEngine::VolumeChanged, &MediaEngine::MuteChanged, &MediaEngine::RateChanged,
          &MediaEngine::DurationChanged, &MediaEngine::TagsChanged, &MediaEngine::FileJoined})
        QObject::connect(&engine, changed, mpris, &Mpris::Refresh);
    QObject::connect(&engine, &MediaEngine::PositionJumped, mpris, &Mpris::OnPositionJumped);

    return mpris;
}

}  // namespace corvan
