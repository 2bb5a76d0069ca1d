// The kits' classes and fields, as content, the console and the inspector see them.
#include "engine/Address.h"
#include "engine/Registrar.h"
#include "engine/Registry.h"
#include "engine/automation/Console.h"
#include "kits/actions/Actions.h"
#include "kits/ai/CompanionAI.h"
#include "kits/ai/EnemyAI.h"
#include "kits/character/Health.h"
#include "kits/character/ThirdPersonCamera.h"
#include "kits/character/ThirdPersonController.h"
#include "kits/combat/Bow.h"
#include "kits/controls/Controls.h"
#include "kits/cutscene/CutScene.h"
#include "kits/horse/HorseMount.h"
#include "kits/items/ItemManager.h"
#include "kits/minimap/MiniMap.h"
#include "kits/render/Camera.h"
#include "kits/render/Light.h"
#include "kits/render/MeshRenderer.h"
#include "kits/render/Terrain.h"
#include "kits/tween/Tween.h"

namespace {

// `kill ADDR`: the character there dies as if its last hit point were gone, so its death
// notifications run exactly as in play.
std::string KillCommand(const iron::Console::Line& line) {
    // Only the first word is used and later ones are ignored. With no word the address is empty,
    // and ResolveAddress decides what comes of it.
    std::string address = line.words.empty() ? "" : line.words[0];
    std::string error;
    // A failed lookup gives null and leaves its reason in error, which goes back to the console
    // behind the "error: " prefix.
    iron::Object* o = iron::ResolveAddress(address, &error);
    if (!o) return "error: " + error;
    // Having a Health is what makes an object a character for this command, whichever controller
    // or AI drives it.
    auto* health = o->GetComponent<Health>();
    if (!health) return "error: " + address + " is not a character";
    // A false return is read as already dead, so killing a dead character answers with an error
    // and not with "ok".
    if (!health->Kill()) return "error: " + address + " is already dead";
    return "ok";
}

// Fills the registry class by class. Class opens an entry under a text name, and the calls chained
// to it add to that entry: Field ties a name to a data member, Op ties one to a method, and a
// third argument to Field is a check on the value. The text names are what content and console
// lines are written with, so changing one breaks whatever uses it, while a C++ member can be
// renamed as long as its text stays.
void RegisterKitClasses() {
    auto& r = iron::Registry::Get();
    // mesh has the one hand-written check in this function, because its valid values are a set of
    // names that MeshRenderer keeps; the other checks are ready-made ones from iron::must.
    r.Class<MeshRenderer>("MeshRenderer")
        .Field(
            "mesh", &MeshRenderer::mesh,
            [](const std::string& mesh) {
                // A known name leaves at once, so the list of names is put together only for the
                // error message.
                if (MeshRenderer::IsKnownMesh(mesh)) return;
                std::string names;
                // The separator goes in front of each name but the first, so names "a" and "b"
                // give "a, b" with no comma left over at either end.
                for (const auto& n : MeshRenderer::MeshNames())
                    names += (names.empty() ? "" : ", ") + n;
                // The check refuses a value by throwing. The message carries the rejected name and
                // the whole list, so a misspelling in content can be put right from the message
                // alone.
                throw iron::FieldError("unknown mesh \"" + mesh + "\"; expected one of " + names);
            })
        .Field("color", &MeshRenderer::color)
        .Field("texture", &MeshRenderer::texture)
        .Field("tiling", &MeshRenderer::tiling)
        .Field("unlit", &MeshRenderer::unlit);
    // These fields are registered without checks, so content has to keep nearClip and farClip in a
    // sensible relation itself.
    r.Class<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClip", &Camera::nearClip)
        .Field("farClip", &Camera::farClip)
        .Field("clearColor", &Camera::clearColor)
        .Field("depth", &Camera::depth);
    r.Class<Light>("Light").Field("color", &Light::color).Field("intensity", &Light::intensity);
    // fog is a field of its own beside the colour and the two distances: writing fogStart or
    // fogEnd does not switch it.
    r.Class<RenderSettings>("RenderSettings")
        .Field("ambientColor", &RenderSettings::ambientColor)
        .Field("fog", &RenderSettings::fog)
        .Field("fogColor", &RenderSettings::fogColor)
        .Field("fogStart", &RenderSettings::fogStart)
        .Field("fogEnd", &RenderSettings::fogEnd);
    // size is the one checked field here. Rebuild is registered as an op, so it can be called by
    // name as well as from code.
    r.Class<Terrain>("Terrain")
        .Field("size", &Terrain::size, iron::must::Positive{})
        .Field("resolution", &Terrain::resolution)
        .Field("hillHeight", &Terrain::hillHeight)
        .Field("noiseScale", &Terrain::noiseScale)
        .Field("seed", &Terrain::seed)
        .Field("flatCenter", &Terrain::flatCenter)
        .Field("flatRadius", &Terrain::flatRadius)
        .Field("flatBlend", &Terrain::flatBlend)
        .Op("Rebuild", &Terrain::Rebuild);
    // A cut must have a size above zero, but depth and bankWidth may be exactly 0: NotNegative
    // lets zero through where Positive refuses it.
    r.Class<TerrainCut>("TerrainCut")
        .Field("size", &TerrainCut::size, iron::must::Positive{})
        .Field("depth", &TerrainCut::depth, iron::must::NotNegative{})
        .Field("bankWidth", &TerrainCut::bankWidth, iron::must::NotNegative{});

    // currentHealth and isDead are tied straight to their members, so writing them is not the same
    // as calling a method. To make a character die with its notifications, go through the Kill op,
    // which calls the same Health::Kill as the kill command. maxHealth must be above zero;
    // currentHealth has no check and is not compared with it here.
    r.Class<Health>("Health")
        .Field("maxHealth", &Health::maxHealth, iron::must::Positive{})
        .Field("currentHealth", &Health::currentHealth)
        .Field("team", &Health::team)
        .Field("isDead", &Health::isDead)
        .Field("removeAfter", &Health::removeAfter)
        .Field("onDeath", &Health::onDeath)
        .Field("lastAttacker", &Health::lastAttacker)
        .Op("TakeDamage", &Health::TakeDamage)
        .Op("Heal", &Health::Heal)
        .Op("Kill", &Health::Kill);
    // sensitivityScale is added with Static because it belongs to the class and not to one camera:
    // a single value is shared by all instances, and a change made through the registry reaches
    // every one of them. The mouse sensitivities, by contrast, are set per camera.
    r.Class<ThirdPersonCamera>("ThirdPersonCamera")
        .Field("target", &ThirdPersonCamera::target)
        .Field("distance", &ThirdPersonCamera::distance)
        .Field("height", &ThirdPersonCamera::height)
        .Field("followSpeed", &ThirdPersonCamera::followSpeed)
        .Field("xMouseSensitivity", &ThirdPersonCamera::xMouseSensitivity)
        .Field("yMouseSensitivity", &ThirdPersonCamera::yMouseSensitivity)
        .Field("minPitch", &ThirdPersonCamera::minPitch)
        .Field("maxPitch", &ThirdPersonCamera::maxPitch)
        .Field("yaw", &ThirdPersonCamera::yaw)
        .Field("pitch", &ThirdPersonCamera::pitch)
        .Op("SetTarget", &ThirdPersonCamera::SetTarget)
        .Static("sensitivityScale", &ThirdPersonCamera::sensitivityScale);
    // SetSensitivity is an op so that a control in content can call it by name, as a slider's
    // handler would.
    r.Class<CameraSensitivity>("CameraSensitivity")
        .Field("referenceValue", &CameraSensitivity::referenceValue)
        .Field("slider", &CameraSensitivity::slider)
        .Op("SetSensitivity", &CameraSensitivity::SetSensitivity);
    // The speeds, attackDamage and stepHeight accept 0, so a character with moveSpeed 0 is valid
    // content, while radius, height and attackRange must be above zero. gravity has no check,
    // which leaves its sign open. The fields from isMoving to mountedOn are running state,
    // registered in the same way as the tuning values; nothing here marks them as read-only.
    r.Class<ThirdPersonController>("ThirdPersonController")
        .Field("moveSpeed", &ThirdPersonController::moveSpeed, iron::must::NotNegative{})
        .Field("turnSpeed", &ThirdPersonController::turnSpeed, iron::must::NotNegative{})
        .Field("attackRange", &ThirdPersonController::attackRange, iron::must::Positive{})
        .Field("attackDamage", &ThirdPersonController::attackDamage, iron::must::NotNegative{})
        .Field("attackCooldown", &ThirdPersonController::attackCooldown)
        .Field("attackArc", &ThirdPersonController::attackArc)
        .Field("runSpeed", &ThirdPersonController::runSpeed, iron::must::NotNegative{})
        .Field("jumpSpeed", &ThirdPersonController::jumpSpeed, iron::must::NotNegative{})
        .Field("gravity", &ThirdPersonController::gravity)
        .Field("radius", &ThirdPersonController::radius, iron::must::Positive{})
        .Field("height", &ThirdPersonController::height, iron::must::Positive{})
        .Field("stepHeight", &ThirdPersonController::stepHeight, iron::must::NotNegative{})
        .Field("hitStagger", &ThirdPersonController::hitStagger)
        .Field("damageMultiplier", &ThirdPersonController::damageMultiplier)
        .Field("accuracy", &ThirdPersonController::accuracy)
        .Field("rangeMultiplier", &ThirdPersonController::rangeMultiplier)
        .Field("isMoving", &ThirdPersonController::isMoving)
        .Field("isRunning", &ThirdPersonController::isRunning)
        .Field("isGrounded", &ThirdPersonController::isGrounded)
        .Field("isAttacking", &ThirdPersonController::isAttacking)
        .Field("verticalSpeed", &ThirdPersonController::verticalSpeed)
        .Field("mountedOn", &ThirdPersonController::mountedOn)
        .Op("Attack", &ThirdPersonController::Attack)
        .Op("Jump", &ThirdPersonController::Jump)
        .Op("DoAction", &ThirdPersonController::DoAction)
        .Op("Run", &ThirdPersonController::Run)
        .Op("ToggleMount", &ThirdPersonController::ToggleMount)
        .Op("WarpTo", &ThirdPersonController::WarpTo)
        .Op("MountNearestHorse", &ThirdPersonController::MountNearestHorse)
        .Op("Dismount", &ThirdPersonController::Dismount);

    // The only entry made with Asset and not Class: ItemList is registered as an asset type,
    // separate from the ItemManager entry that follows.
    r.Asset<ItemList>("ItemList").Field("items", &ItemList::items);
    // The unarmed values describe fighting with no item. Damage may be 0, but unarmedReach and
    // unarmedSwingTime must be above zero; unarmedArc is unchecked.
    r.Class<ItemManager>("ItemManager")
        .Field("items", &ItemManager::items)
        .Field("itemList", &ItemManager::itemList)
        .Field("handBone", &ItemManager::handBone)
        .Field("offHandBone", &ItemManager::offHandBone)
        .Field("hideChildren", &ItemManager::hideChildren)
        .Field("equipTime", &ItemManager::equipTime)
        .Field("unarmedDamage", &ItemManager::unarmedDamage, iron::must::NotNegative{})
        .Field("unarmedReach", &ItemManager::unarmedReach, iron::must::Positive{})
        .Field("unarmedArc", &ItemManager::unarmedArc)
        .Field("unarmedSwingTime", &ItemManager::unarmedSwingTime, iron::must::Positive{})
        .Field("onEquipped", &ItemManager::onEquipped)
        .Field("onUnequipped", &ItemManager::onUnequipped)
        .Field("startItems", &ItemManager::startItems)
        .Op("AutoEquipItem", &ItemManager::AutoEquipItem)
        .Op("EquipItem", &ItemManager::EquipItem)
        .Op("UnequipCurrentItem", &ItemManager::UnequipCurrentItem);
    // arrows and maxArrows are independent fields, and no check here compares them: with maxArrows
    // 20, a direct write of 30 to arrows is not refused by this registration. The AddArrows op
    // runs the method instead of storing a number.
    r.Class<ShooterManager>("ShooterManager")
        .Field("alwaysAiming", &ShooterManager::alwaysAiming)
        .Field("arrows", &ShooterManager::arrows)
        .Field("maxArrows", &ShooterManager::maxArrows)
        .Field("aimFieldOfView", &ShooterManager::aimFieldOfView)
        .Field("aimDistance", &ShooterManager::aimDistance)
        .Field("aimReach", &ShooterManager::aimReach)
        .Field("crosshair", &ShooterManager::crosshair)
        .Field("onShot", &ShooterManager::onShot)
        .Op("Shoot", &ShooterManager::Shoot)
        .Op("AddArrows", &ShooterManager::AddArrows)
        .Op("ToggleAiming", &ShooterManager::ToggleAiming);
    // The bow has settings and events but no op; the op that shoots is on ShooterManager. drawTime
    // must be above zero, while arrowSpeed and damage may be 0.
    r.Class<BowWeapon>("BowWeapon")
        .Field("arrowSpeed", &BowWeapon::arrowSpeed, iron::must::NotNegative{})
        .Field("arrowGravity", &BowWeapon::arrowGravity)
        .Field("damage", &BowWeapon::damage, iron::must::NotNegative{})
        .Field("drawTime", &BowWeapon::drawTime, iron::must::Positive{})
        .Field("onBowEnabled", &BowWeapon::onBowEnabled)
        .Field("onBowDisabled", &BowWeapon::onBowDisabled);
    // speed, gravity and damage are the arrow's own copies of what BowWeapon calls arrowSpeed,
    // arrowGravity and damage, with matching checks, so a change to one set of checks belongs in
    // the other too. lifeTime must be above zero; stuckTime is unchecked.
    r.Class<Arrow>("Arrow")
        .Field("speed", &Arrow::speed, iron::must::NotNegative{})
        .Field("gravity", &Arrow::gravity)
        .Field("damage", &Arrow::damage, iron::must::NotNegative{})
        .Field("team", &Arrow::team)
        .Field("lifeTime", &Arrow::lifeTime, iron::must::Positive{})
        .Field("stuckTime", &Arrow::stuckTime)
        .Field("velocity", &Arrow::velocity)
        .Field("stuck", &Arrow::stuck)
        .Field("hitObject", &Arrow::hitObject);

    r.Class<Climbable>("Climbable").Field("topHeight", &Climbable::topHeight);
    // Use the StartClimb and EndClimb ops to change the climbing state: isClimbing is only the
    // member, and writing it calls neither method.
    r.Class<ClimbAction>("ClimbAction")
        .Field("isClimbing", &ClimbAction::isClimbing)
        .Field("climbSpeed", &ClimbAction::climbSpeed, iron::must::NotNegative{})
        .Field("autoClimb", &ClimbAction::autoClimb)
        .Field("onStartClimb", &ClimbAction::onStartClimb)
        .Field("onEndClimb", &ClimbAction::onEndClimb)
        .Field("surface", &ClimbAction::surface)
        .Op("StartClimb", &ClimbAction::StartClimb)
        .Op("EndClimb", &ClimbAction::EndClimb);
    r.Class<WaterVolume>("WaterVolume").Field("surfaceHeight", &WaterVolume::surfaceHeight);
    // Unlike ClimbAction, this entry has no ops, so swimming cannot be started or ended by name
    // through the registry. A swimSpeedFactor of 0 is accepted, a negative one is not.
    r.Class<SwimAction>("SwimAction")
        .Field("isSwimming", &SwimAction::isSwimming)
        .Field("swimSpeedFactor", &SwimAction::swimSpeedFactor, iron::must::NotNegative{})
        .Field("wadeDepth", &SwimAction::wadeDepth)
        .Field("floatDepth", &SwimAction::floatDepth)
        .Field("onStartSwim", &SwimAction::onStartSwim)
        .Field("onEndSwim", &SwimAction::onEndSwim);
    // Registered ahead of ActionTrigger and LadderAction, which both name it as their base.
    r.Class<PlayerZone>("PlayerZone")
        .Field("onPlayerEnter", &PlayerZone::onPlayerEnter)
        .Field("onPlayerExit", &PlayerZone::onPlayerExit);
    // The second text names the base class's entry. It is plain text, so the compiler cannot catch
    // a misspelling, and renaming the PlayerZone entry means changing it here and in LadderAction
    // as well.
    r.Class<ActionTrigger>("ActionTrigger", "PlayerZone")
        .Field("actionName", &ActionTrigger::actionName)
        .Field("oneShot", &ActionTrigger::oneShot)
        .Field("onAction", &ActionTrigger::onAction)
        .Op("DoAction", &ActionTrigger::DoAction);
    // DoAction is also an op of ActionTrigger and of ThirdPersonController. Op names belong to
    // their class, so the three do not clash, and each calls its own class's method.
    r.Class<LadderAction>("LadderAction", "PlayerZone")
        .Field("ladder", &LadderAction::ladder)
        .Op("DoAction", &LadderAction::DoAction);

    // PlayAll is the one op here whose text differs from its method, PlayAllWithId. Content and
    // console lines must use the short name.
    r.Class<Tween>("Tween")
        .Field("id", &Tween::id)
        .Field("moveBy", &Tween::moveBy)
        .Field("rotateBy", &Tween::rotateBy)
        .Field("duration", &Tween::duration)
        .Field("playOnStart", &Tween::playOnStart)
        .Field("isPlaying", &Tween::isPlaying)
        .Field("finished", &Tween::finished)
        .Field("onFinished", &Tween::onFinished)
        .Op("Play", &Tween::Play)
        .Op("PlayAll", &Tween::PlayAllWithId);
    // lastTrigger and isPlaying are registered beside the SetTrigger op, so the state can be
    // inspected from the same places that call it.
    r.Class<Animator>("Animator")
        .Field("triggers", &Animator::triggers)
        .Field("lastTrigger", &Animator::lastTrigger)
        .Field("isPlaying", &Animator::isPlaying)
        .Op("SetTrigger", &Animator::SetTrigger);

    // Only radius is checked and must be above zero. axisX, axisY and dragging are open to the
    // registry like any setting, and there is no op.
    r.Class<VirtualJoystick>("VirtualJoystick")
        .Field("radius", &VirtualJoystick::radius, iron::must::Positive{})
        .Field("axisX", &VirtualJoystick::axisX)
        .Field("axisY", &VirtualJoystick::axisY)
        .Field("knob", &VirtualJoystick::knob)
        .Field("dragging", &VirtualJoystick::dragging);
    r.Class<KeyShortcut>("KeyShortcut")
        .Field("key", &KeyShortcut::key)
        .Field("altKey", &KeyShortcut::altKey)
        .Field("presses", &KeyShortcut::presses);

    // Each check sees one value by itself, so minDetectDistance 5 with maxDetectDistance 3 passes
    // both; content has to keep the distances in order. attackInterval must be above zero, whereas
    // windup has no check and is not compared with it. Wake is the op to call on a dormant enemy;
    // writing dormant only sets the member.
    r.Class<EnemyAI>("EnemyAI")
        .Field("fieldOfView", &EnemyAI::fieldOfView)
        .Field("maxDetectDistance", &EnemyAI::maxDetectDistance, iron::must::NotNegative{})
        .Field("minDetectDistance", &EnemyAI::minDetectDistance, iron::must::NotNegative{})
        .Field("distanceToLostTarget", &EnemyAI::distanceToLostTarget, iron::must::NotNegative{})
        .Field("moveSpeed", &EnemyAI::moveSpeed, iron::must::NotNegative{})
        .Field("turnSpeed", &EnemyAI::turnSpeed, iron::must::NotNegative{})
        .Field("attackRange", &EnemyAI::attackRange, iron::must::Positive{})
        .Field("attackDamage", &EnemyAI::attackDamage, iron::must::NotNegative{})
        .Field("attackInterval", &EnemyAI::attackInterval, iron::must::Positive{})
        .Field("dormant", &EnemyAI::dormant)
        .Field("windup", &EnemyAI::windup)
        .Field("arrowSpeed", &EnemyAI::arrowSpeed, iron::must::NotNegative{})
        .Field("aimSpread", &EnemyAI::aimSpread)
        .Field("patrol", &EnemyAI::patrol)
        .Field("isAttacking", &EnemyAI::isAttacking)
        .Field("currentTarget", &EnemyAI::currentTarget)
        .Op("Wake", &EnemyAI::Wake);
    // moveSpeed, turnSpeed, attackRange, attackDamage, attackInterval, windup and arrowSpeed share
    // their names and checks with EnemyAI, so keep the two lists in step. The opponent is called
    // currentEnemy here but currentTarget there, and a console line for one does not fit the
    // other.
    r.Class<CompanionAI>("CompanionAI")
        .Field("followTarget", &CompanionAI::followTarget)
        .Field("followDistance", &CompanionAI::followDistance)
        .Field("moveSpeed", &CompanionAI::moveSpeed, iron::must::NotNegative{})
        .Field("catchUpSpeed", &CompanionAI::catchUpSpeed, iron::must::NotNegative{})
        .Field("catchUpDistance", &CompanionAI::catchUpDistance)
        .Field("engageDistance", &CompanionAI::engageDistance)
        .Field("leashDistance", &CompanionAI::leashDistance)
        .Field("turnSpeed", &CompanionAI::turnSpeed, iron::must::NotNegative{})
        .Field("attackRange", &CompanionAI::attackRange, iron::must::Positive{})
        .Field("attackDamage", &CompanionAI::attackDamage, iron::must::NotNegative{})
        .Field("attackInterval", &CompanionAI::attackInterval, iron::must::Positive{})
        .Field("windup", &CompanionAI::windup)
        .Field("arrowSpeed", &CompanionAI::arrowSpeed, iron::must::NotNegative{})
        .Field("currentEnemy", &CompanionAI::currentEnemy);

    // A mounted pair is described on both sides: isMounted and rider here, mountedOn on
    // ThirdPersonController. They are separate members, so writing one by name leaves the others
    // as they were. Use the ops to mount or dismount.
    r.Class<HorseMount>("HorseMount")
        .Field("moveSpeed", &HorseMount::moveSpeed, iron::must::NotNegative{})
        .Field("turnSpeed", &HorseMount::turnSpeed, iron::must::NotNegative{})
        .Field("mountDistance", &HorseMount::mountDistance, iron::must::Positive{})
        .Field("seatOffset", &HorseMount::seatOffset)
        .Field("isMounted", &HorseMount::isMounted)
        .Field("rider", &HorseMount::rider)
        .Field("isMoving", &HorseMount::isMoving)
        .Field("allowRiderCombat", &HorseMount::allowRiderCombat)
        .Field("onMounted", &HorseMount::onMounted)
        .Field("onDismounted", &HorseMount::onDismounted)
        .Op("Mount", &HorseMount::Mount)
        .Op("MountRider", &HorseMount::MountRider)
        .Op("Dismount", &HorseMount::Dismount);
    // No fields or ops, but the entry is still needed: without it the registry would not know the
    // class by this name.
    r.Class<FootstepTrigger>("FootstepTrigger");

    // worldRadius must be above zero. As with ThirdPersonCamera, the target can be set either as a
    // field or through the SetTarget op.
    r.Class<MiniMap>("MiniMap")
        .Field("target", &MiniMap::target)
        .Field("worldRadius", &MiniMap::worldRadius, iron::must::Positive{})
        .Field("rotateWithTarget", &MiniMap::rotateWithTarget)
        .Field("clampToBorder", &MiniMap::clampToBorder)
        .Field("iconRoot", &MiniMap::iconRoot)
        .Op("SetTarget", &MiniMap::SetTarget);
    // visible is the plain member, while ShowItem and HideItem run methods. Only iconSize is
    // checked, so an icon of size 0 is refused; hide an item instead of shrinking it to nothing.
    r.Class<MiniMapItem>("MiniMapItem")
        .Field("icon", &MiniMapItem::icon)
        .Field("iconColor", &MiniMapItem::iconColor)
        .Field("iconSize", &MiniMapItem::iconSize, iron::must::Positive{})
        .Field("visible", &MiniMapItem::visible)
        .Field("iconObject", &MiniMapItem::iconObject)
        .Op("ShowItem", &MiniMapItem::ShowItem)
        .Op("HideItem", &MiniMapItem::HideItem);

    // path, lookAt and duration set the scene up, while isPlaying, finished and elapsed tell how
    // far it has got. Play and Finish are the ops that drive it; writing the state fields calls
    // neither. duration is registered without a check.
    r.Class<CutScene>("CutScene")
        .Field("cameraObject", &CutScene::cameraObject)
        .Field("path", &CutScene::path)
        .Field("lookAt", &CutScene::lookAt)
        .Field("duration", &CutScene::duration)
        .Field("playOnEnable", &CutScene::playOnEnable)
        .Field("onFinished", &CutScene::onFinished)
        .Field("skipControl", &CutScene::skipControl)
        .Field("isPlaying", &CutScene::isPlaying)
        .Field("finished", &CutScene::finished)
        .Field("elapsed", &CutScene::elapsed)
        .Op("Play", &CutScene::Play)
        .Op("Finish", &CutScene::Finish);
    // Has an op and no fields, so a control can call SkipPlaying by name without any setting on
    // this component.
    r.Class<CutSceneSkipper>("CutSceneSkipper").Op("SkipPlaying", &CutSceneSkipper::SkipPlaying);

    // The command is added along with the classes because it works on Health, which belongs to the
    // kits. The last argument is its usage text and should change with the words KillCommand
    // reads.
    iron::Console::AddCommand("kill", KillCommand, "kill ADDR");
}

}  // namespace

// Hands the function to the engine's registrar. Without this line nothing in this file would call
// it, and neither the class names nor the kill command would be known.
IRON_REGISTER_CLASSES(RegisterKitClasses);
