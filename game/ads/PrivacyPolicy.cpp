/*
 * Copies the agreement string into its label on every enable, and registers both fields by name;
 * with no label set, enabling does nothing.
 */
#include "game/ads/PrivacyPolicy.h"

#include "engine/Registrar.h"
#include "engine/Registry.h"

void PrivacyPolicy::OnEnable() {
    if (m_Text_privacyPolicy) m_Text_privacyPolicy->SetText(AgrementText);
}

static void RegisterPrivacyPolicy() {
    iron::Registry::Get()
        .Class<PrivacyPolicy>("PrivacyPolicy")
        .Field("m_Text_privacyPolicy", &PrivacyPolicy::m_Text_privacyPolicy)
        .Field("AgrementText", &PrivacyPolicy::AgrementText);
}
IRON_REGISTER_CLASSES(RegisterPrivacyPolicy);
