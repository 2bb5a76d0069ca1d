#include <string>

#include "game/services/AdService.h"
#include "game/services/AnalyticsService.h"

namespace {

// The current service of one kind. One that shares a component's life reads as none once that
// component is gone, however it went (a scene change, a test's reset).
template <class Service>
class Slot {
  public:
    Service* Get() {
        if (owned_ && !owner_) Use(nullptr, nullptr);
        return service_;
    }
    void Use(Service* service, iron::Component* owner) {
        service_ = service;
        owner_ = owner;
        owned_ = service && owner;
    }

  private:
    Service* service_ = nullptr;
    iron::Ref<iron::Component> owner_;
    bool owned_ = false;
};

Slot<AdService> ads;
Slot<AnalyticsService> analytics;

}  // namespace

AdService* AdService::Current() {
    return ads.Get();
}
void AdService::Use(AdService* service, iron::Component* owner) {
    ads.Use(service, owner);
}

AnalyticsService* AnalyticsService::Current() {
    return analytics.Get();
}
void AnalyticsService::Use(AnalyticsService* service, iron::Component* owner) {
    analytics.Use(service, owner);
}

void ReportLevelEvent(const std::string& name, int levelNumber) {
    AnalyticsService* service = AnalyticsService::Current();
    if (!service) return;
    std::string n = std::to_string(levelNumber);
    service->AddCustomEvent(name, {{"level_index", n}});
    service->AddFirebaseAnalytics(name + "_" + n);
}
