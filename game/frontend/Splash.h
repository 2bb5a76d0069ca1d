#pragma once
#include <memory>

#include "engine/Engine.h"
#include "engine/Registry.h"
#include "engine/Routine.h"
#include "engine/UI.h"

// The one component of the start-up scene: prepares a run of the game (time scale, screen
// sleep, first-run progress), creates the objects that live through every scene and then loads
// the next scene of the build order behind a loading screen with a radial and a percentage.
class Splash : public iron::Component {
  public:
    // Debug switch: wipe the whole progress store at every start.
    bool deleteAllWhenStart = false;
    int startDelay = 3;
    int startingScore = 100;
    iron::TemplateRef admob;
    iron::TemplateRef playServices;
    std::shared_ptr<iron::AsyncOperation> ao;
    iron::Ref<iron::Object> loadingScreen;
    iron::Ref<iron::Image> loadingRadial;
    iron::Ref<iron::Text> loadingText;

    // The start-up runs here, before the scene's first frame.
    void Awake() override;
    // While enabled, a dismissed information dialog continues the loading.
    void OnEnable() override;
    void OnDisable() override;

    // Creates the long-lived objects and starts the delay and the load. Also called when an
    // information dialog is dismissed in the start-up scene.
    void ContinueLoading();

    iron::Routine Method();
    iron::Routine LoadTheLevel(int a);

    // Puts a load's progress on the radial and the text. True once the scene is ready and
    // may take over.
    bool ShowProgress(float progress);

  private:
    size_t dialogesHidden_ = 0;
    void CreateLongLived(const iron::TemplateRef& templateRef, const char* field);
};
