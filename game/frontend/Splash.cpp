#include "game/frontend/Splash.h"

#include <string>

#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/Registrar.h"
#include "game/progress/PlayerPrefsManager.h"
#include "game/widgets/InfoDialoge.h"

// The scene-load operation is run-time state: the console and the inspector may look at it,
// content may not set it.
template <>
struct iron::Codec<std::shared_ptr<iron::AsyncOperation>> {
    static void Read(std::shared_ptr<iron::AsyncOperation>&, const json&, FieldContext&) {
        throw FieldError("is set by the game while it loads, not by content");
    }
    static json Write(const std::shared_ptr<iron::AsyncOperation>& v) {
        if (!v) return nullptr;
        return json{{"progress", Codec<float>::Write(v->progress)},
                    {"isDone", v->isDone},
                    {"allowSceneActivation", v->allowSceneActivation}};
    }
};

void Splash::Awake() {
    iron::Time().timeScale = 1.0f;
    if (deleteAllWhenStart) PlayerPrefsManager::DeleteAllData();
    iron::Device::sleepTimeout = iron::Device::NeverSleep;
    if (PlayerPrefsManager::GetFirstRun() == 0)
        PlayerPrefsManager::WriteFirstRunValues(startingScore);
    ContinueLoading();
    // Every start opens the menu on its main screen, whatever the last run left.
    PlayerPrefsManager::SetNext(0);
}

void Splash::OnEnable() {
    iron::Ref<Splash> self(this);
    dialogesHidden_ = InfoDialoge::onDialogesHidden.Subscribe([self] {
        if (self) self->ContinueLoading();
    });
}

void Splash::OnDisable() {
    InfoDialoge::onDialogesHidden.Unsubscribe(dialogesHidden_);
    dialogesHidden_ = 0;
}

void Splash::ContinueLoading() {
    CreateLongLived(admob, "admob");
    CreateLongLived(playServices, "playServices");
    if (loadingScreen) loadingScreen->SetActive(true);
    StartCoroutine(Method());
}

void Splash::CreateLongLived(const iron::TemplateRef& templateRef, const char* field) {
    if (templateRef.Empty()) {
        iron::Log::Write(std::string("Splash: no template is set in ") + field +
                         "; that long-lived object is not created");
        return;
    }
    // The engine logs why a template could not be built; the start-up goes on without it.
    iron::Ref<iron::Object> created = iron::Engine::Get().Instantiate(templateRef.name);
    // Both objects must outlive this scene whatever their template carries; a component that
    // marks its own object (or removes a duplicate of itself) is not disturbed by this.
    if (created && !created->IsDestroyed()) iron::Engine::Get().DontDestroyOnLoad(created.get());
}

iron::Routine Splash::Method() {
    if (loadingRadial) loadingRadial->SetFillAmount(0.0f);
    if (loadingText) loadingText->SetText("");
    if (loadingScreen) loadingScreen->SetActive(true);
    co_await iron::WaitForSeconds{static_cast<double>(startDelay)};
    int index = iron::Engine::Get().ActiveScene()->BuildIndex();
    StartCoroutine(LoadTheLevel(index + 1));
}

iron::Routine Splash::LoadTheLevel(int a) {
    // A second ContinueLoading can bring a second routine here while the first load is still
    // under way. It follows that load instead of starting another one: a second load of the
    // same scene would be left waiting for activation forever once this scene is gone.
    if (!ao || ao->isDone) {
        ao = iron::Engine::Get().LoadSceneAsync(a);
        if (!ao) {
            iron::Log::Write("Splash: there is no scene at build index " + std::to_string(a) +
                             " to load after the start-up scene");
            co_return;
        }
        ao->allowSceneActivation = false;
    }
    std::shared_ptr<iron::AsyncOperation> op = ao;
    while (!op->isDone) {
        if (ShowProgress(op->progress)) op->allowSceneActivation = true;
        co_await iron::NextFrame{};
    }
}

bool Splash::ShowProgress(float progress) {
    if (loadingRadial) loadingRadial->SetFillAmount(progress);
    if (loadingText)
        loadingText->SetText(std::to_string(static_cast<int>(progress * 100.0f)) + " %");
    // The engine holds a prepared scene at exactly 0.9 until it may take over.
    if (progress == 0.9f) {
        if (loadingRadial) loadingRadial->SetFillAmount(1.0f);
        if (loadingText) loadingText->SetText("100 %");
        return true;
    }
    return false;
}

static void RegisterSplash() {
    iron::Registry::Get()
        .Class<Splash>("Splash")
        .Field("deleteAllWhenStart", &Splash::deleteAllWhenStart)
        .Field("startDelay", &Splash::startDelay)
        .Field("startingScore", &Splash::startingScore)
        .Field("admob", &Splash::admob)
        .Field("playServices", &Splash::playServices)
        .Field("ao", &Splash::ao)
        .Field("loadingScreen", &Splash::loadingScreen)
        .Field("loadingRadial", &Splash::loadingRadial)
        .Field("loadingText", &Splash::loadingText)
        .Op("ContinueLoading", &Splash::ContinueLoading)
        .Op("ShowProgress", &Splash::ShowProgress);
}
IRON_REGISTER_CLASSES(RegisterSplash);
