// The makers of each kind of control peer, which the factory calls.
// Internal to the back end.
#pragma once
#include <memory>

#include "WinPeer.h"

namespace vcl::win32 {

// ButtonPeers.cpp
std::unique_ptr<ControlPeer> MakeButtonPeer(TControl* c);
std::unique_ptr<ControlPeer> MakeBitBtnPeer(TControl* c);
std::unique_ptr<ControlPeer> MakeRadioPeer(TControl* c);
// EditorPeers.cpp
std::unique_ptr<ControlPeer> MakeEditPeer(TControl* c);
std::unique_ptr<ControlPeer> MakeRichEditPeer(TControl* c);
// OtherPeers.cpp
std::unique_ptr<ControlPeer> MakeLabelPeer(TControl* c);
std::unique_ptr<ControlPeer> MakeGroupBoxPeer(TControl* c);
std::unique_ptr<ControlPeer> MakePanelPeer(TControl* c);
std::unique_ptr<ControlPeer> MakeBevelPeer(TControl* c);
std::unique_ptr<ControlPeer> MakeTrackBarPeer(TControl* c);
std::unique_ptr<ControlPeer> MakeNotebookPeer(TControl* c);

} // namespace vcl::win32
