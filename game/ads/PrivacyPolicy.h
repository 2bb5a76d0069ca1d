#pragma once
#include <string>

#include "engine/Engine.h"
#include "engine/UI.h"

// The agreement panel: shows its text each time it opens. Which screen opens it is scene data.
class PrivacyPolicy : public iron::Component {
  public:
    iron::Ref<iron::Text> m_Text_privacyPolicy;
    std::string AgrementText;

    void OnEnable() override;
};
