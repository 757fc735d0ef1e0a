// Components, ownership and event types.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vcl {

class TObject {
public:
    virtual ~TObject() = default;
};

// The modifier keys held with a key or a mouse move.
enum class TShiftState { None = 0, ssShift = 1, ssAlt = 2, ssCtrl = 4 };
constexpr TShiftState operator|(TShiftState a, TShiftState b) { return TShiftState(int(a) | int(b)); }
constexpr bool Contains(TShiftState set, TShiftState key) { return (int(set) & int(key)) != 0; }

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

// A component owns the components created with it as owner and destroys them,
// last created first, before itself.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::vector<TComponent*>& Components() const { return components_; }

protected:
    // Destroys the owned components now; later owners' destructors find none.
    void DestroyComponents();

private:
    TComponent* owner_;
    std::string name_;
    std::vector<TComponent*> components_;
};

} // namespace vcl
