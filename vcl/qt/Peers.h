// What the control peers' files share: the maker of each kind of peer,
// which the factory calls. Internal to the back end.
#pragma once
#include <memory>

#include "QtPeer.h"

namespace vcl::qt {

// ButtonPeers.cpp: the push button, which also serves the picture button.
std::unique_ptr<ControlPeer> MakeButtonPeer(TControl* c);
// LabelPeer.cpp: the label and the static text.
std::unique_ptr<ControlPeer> MakeLabelPeer(TControl* c);
// EditorPeers.cpp: the edit box and the rich-text box.
std::unique_ptr<ControlPeer> MakeEditPeer(TControl* c);
std::unique_ptr<ControlPeer> MakeRichEditPeer(TControl* c);
// OtherPeers.cpp: the containers and the rest.
std::unique_ptr<ControlPeer> MakeGroupBoxPeer(TControl* c);
std::unique_ptr<ControlPeer> MakePanelPeer(TControl* c);
std::unique_ptr<ControlPeer> MakeRadioPeer(TControl* c);
std::unique_ptr<ControlPeer> MakeBevelPeer(TControl* c);
std::unique_ptr<ControlPeer> MakeTrackBarPeer(TControl* c);
std::unique_ptr<ControlPeer> MakeNotebookPeer(TControl* c);

} // namespace vcl::qt
