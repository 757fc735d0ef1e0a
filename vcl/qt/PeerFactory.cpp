// The factory of the control peers: one peer class per kind of control, each
// a thin mirror of the class library's control into a Qt widget.
#include "Peers.h"

namespace vcl::qt {

std::unique_ptr<ControlPeer> MakeControlPeer(TControl* c, TPeerKind kind)
{
    switch (kind) {
    case TPeerKind::Form: return MakeFormPeer(c);
    case TPeerKind::Button:
    case TPeerKind::BitBtn: return MakeButtonPeer(c);
    case TPeerKind::Label:
    case TPeerKind::StaticText: return MakeLabelPeer(c);
    case TPeerKind::Edit: return MakeEditPeer(c);
    case TPeerKind::RichEdit: return MakeRichEditPeer(c);
    case TPeerKind::GroupBox: return MakeGroupBoxPeer(c);
    case TPeerKind::RadioButton: return MakeRadioPeer(c);
    case TPeerKind::Bevel: return MakeBevelPeer(c);
    case TPeerKind::TabbedNotebook: return MakeNotebookPeer(c);
    case TPeerKind::TrackBar: return MakeTrackBarPeer(c);
    case TPeerKind::TabPage:
    case TPeerKind::Panel: return MakePanelPeer(c);
    }
    return nullptr;
}

} // namespace vcl::qt
