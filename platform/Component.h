// The smallest component base: a component may have an owner, and an owner destroys the
// components it owns when it is destroyed itself.
// Tested through the regular-expression component by regex_automata_test.
#pragma once

#include <memory>
#include <utility>
#include <vector>

class TComponent {
  public:
    explicit TComponent(TComponent* owner) : Owner(owner) {}
    virtual ~TComponent() { DestroyComponents(); }
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* GetOwner() const { return Owner; }
    size_t ComponentCount() const { return Components.size(); }

    // Makes a component owned by owner (which must not be null) and returns it; the owner
    // releases it, in reverse order of creation, when the owner goes.
    template <typename T, typename... Args>
    static T* Create(TComponent* owner, Args&&... args) {
        auto component = std::make_unique<T>(owner, std::forward<Args>(args)...);
        T* result = component.get();
        owner->Components.push_back(std::move(component));
        return result;
    }

  protected:
    // Owned components go first, newest first, while this object is still whole.
    void DestroyComponents() {
        while (!Components.empty()) Components.pop_back();
    }

  private:
    TComponent* Owner;
    std::vector<std::unique_ptr<TComponent>> Components;
};
