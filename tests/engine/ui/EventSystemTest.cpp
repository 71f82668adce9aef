// Pointers on the user interface: clicks, presses of several fingers at once, enter and exit,
// what lies on top, drags, scripted clicks by path, and the input module driving it all.
#include "UITestSupport.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Slider.h"

namespace sk {
namespace {

class EventSystemTest : public test::UITest {
 protected:
  // The mouse has an id of its own, heard as -1 in the enter and exit test, which cannot clash
  // with the fingers used here, numbered from 0.
  static constexpr int Mouse = EventSystem::MousePointer;
};

TEST_F(EventSystemTest, MousePressAndReleaseOnAButtonClicksOnce) {
  // The four numbers are x, y, width and height, so the centre is 100 + 300 / 2 = 250 and 100 +
  // 120 / 2 = 160.
  Button* play = MakeButton("Play", Vec4(100, 100, 300, 120));
  Vec2 center = CenterOf(play);
  EXPECT_EQ(center, Vec2(250, 160));
  events.PointerMove(Mouse, center);
  events.PointerDown(Mouse, center);
  EXPECT_TRUE(play->IsPressed());
  EXPECT_EQ(clicks["Play"], 0) << "a click needs the release";
  events.PointerMove(Mouse, center + Vec2(40, 10));  // still on the button
  events.PointerUp(Mouse, center + Vec2(40, 10));
  EXPECT_EQ(clicks["Play"], 1);
  EXPECT_FALSE(play->IsPressed());
  // Releasing again without a press does nothing.
  events.PointerUp(Mouse, center);
  EXPECT_EQ(clicks["Play"], 1);
}

TEST_F(EventSystemTest, PressOnAButtonAndReleaseElsewhereDoesNotClick) {
  Button* play = MakeButton("Play", Vec4(100, 100, 300, 120));
  Button* quit = MakeButton("Quit", Vec4(100, 400, 300, 120));
  struct Case {
    const char* Where;
    Vec2 Release;
  };
  // The second release lands on a button that was never pressed: neither the button that was
  // pressed nor the one under the release may count a click.
  const Case cases[] = {{"empty screen", Vec2(1500, 900)}, {"another button", CenterOf(quit)}};
  for (const Case& c : cases) {
    events.PointerDown(Mouse, CenterOf(play));
    events.PointerMove(Mouse, c.Release);
    EXPECT_TRUE(play->IsPressed()) << "held down, the button stays pressed off it (" << c.Where << ")";
    events.PointerUp(Mouse, c.Release);
    EXPECT_FALSE(play->IsPressed());
    EXPECT_EQ(clicks["Play"], 0) << c.Where;
    EXPECT_EQ(clicks["Quit"], 0) << c.Where;
  }
  // Coming back onto the button before letting go is a click.
  events.PointerDown(Mouse, CenterOf(play));
  events.PointerMove(Mouse, Vec2(1500, 900));
  events.PointerUp(Mouse, CenterOf(play));
  EXPECT_EQ(clicks["Play"], 1);
}

TEST_F(EventSystemTest, TwoTouchesPressTwoButtonsAtOnce) {
  Button* gas = MakeButton("Gas", Vec4(1600, 700, 200, 300));
  Button* left = MakeButton("Left", Vec4(100, 700, 200, 300));
  events.PointerDown(0, CenterOf(gas));
  events.PointerDown(1, CenterOf(left));
  EXPECT_TRUE(gas->IsPressed());
  EXPECT_TRUE(left->IsPressed());
  events.PointerMove(1, CenterOf(left) + Vec2(5, 5));
  events.PointerUp(1, CenterOf(left) + Vec2(5, 5));
  EXPECT_FALSE(left->IsPressed());
  EXPECT_TRUE(gas->IsPressed()) << "each finger is its own pointer";
  EXPECT_EQ(clicks["Left"], 1);
  EXPECT_EQ(clicks["Gas"], 0);

  // Two fingers on one button: it stays pressed until both are up.
  events.PointerDown(2, CenterOf(gas) + Vec2(20, 0));
  events.PointerUp(0, CenterOf(gas));
  EXPECT_TRUE(gas->IsPressed());
  events.PointerUp(2, CenterOf(gas));
  EXPECT_FALSE(gas->IsPressed());
  // Both fingers count, each on its own release, although the button stayed pressed after the
  // first one.
  EXPECT_EQ(clicks["Gas"], 2);

  // A finger taken away by the system is released without a click.
  events.PointerDown(3, CenterOf(gas));
  events.PointerCancel(3);
  EXPECT_FALSE(gas->IsPressed());
  EXPECT_EQ(clicks["Gas"], 2);
}

TEST_F(EventSystemTest, EnterAndExitFollowTheMouseAndTheFingers) {
  Button* boost = MakeButton("Boost", Vec4(100, 100, 200, 200));
  std::vector<std::string> heard;
  boost->OnPointerEnter.Add([&](const PointerEvent& e) { heard.push_back("enter " + std::to_string(e.PointerId)); });
  boost->OnPointerExit.Add([&](const PointerEvent& e) { heard.push_back("exit " + std::to_string(e.PointerId)); });
  boost->OnPointerDown.Add([&](const PointerEvent& e) { heard.push_back("down " + std::to_string(e.PointerId)); });
  boost->OnPointerUp.Add([&](const PointerEvent& e) { heard.push_back("up " + std::to_string(e.PointerId)); });

  // Starts off the button, so that the next move is a real entry. The third move stays inside and
  // must add nothing to the list.
  events.PointerMove(Mouse, Vec2(900, 900));
  events.PointerMove(Mouse, CenterOf(boost));
  events.PointerMove(Mouse, CenterOf(boost) + Vec2(10, 0));
  EXPECT_TRUE(boost->IsPointerOver());
  events.PointerMove(Mouse, Vec2(900, 900));
  // A finger is over the button from touching it until it lifts or slides off.
  events.PointerDown(4, CenterOf(boost));
  events.PointerMove(4, Vec2(900, 900));
  events.PointerMove(4, CenterOf(boost));
  events.PointerUp(4, CenterOf(boost));
  // A touch enters before it presses, and on lifting it releases before it exits, since a lifted
  // finger is nowhere. Sliding off and back gives an extra exit and enter in the middle without
  // ending the press, so the release still clicks.
  EXPECT_EQ(heard, (std::vector<std::string>{"enter -1", "exit -1", "enter 4", "down 4", "exit 4", "enter 4", "up 4",
                                             "exit 4"}));
  EXPECT_FALSE(boost->IsPointerOver());
  EXPECT_EQ(clicks["Boost"], 1);

  // Not interactable: no press and no click, but the pointer is still seen coming and going.
  boost->Interactable = false;
  heard.clear();
  events.PointerDown(5, CenterOf(boost));
  EXPECT_FALSE(boost->IsPressed());
  events.PointerUp(5, CenterOf(boost));
  EXPECT_EQ(clicks["Boost"], 1);
  // Only the first and last entries are compared, which leaves open whether a disabled button
  // reports down and up in between.
  EXPECT_EQ(heard.front(), "enter 5");
  EXPECT_EQ(heard.back(), "exit 5");
}

TEST_F(EventSystemTest, TheTopmostElementTakesThePointerAndLabelsPassItOn) {
  Button* back = MakeButton("Back", Vec4(100, 100, 400, 400));
  Button* front = MakeButton("Front", Vec4(200, 200, 100, 100));  // later sibling: drawn on top
  GameObject* label = Element("Label", Vec4(0, 0, 300, 100), &back->GetGameObject());
  label->AddComponent<Text>()->SetText("Back");
  events.PointerDown(Mouse, CenterOf(front));
  events.PointerUp(Mouse, CenterOf(front));
  EXPECT_EQ(clicks["Front"], 1);
  EXPECT_EQ(clicks["Back"], 0);
  Vec2 onLabel = label->GetComponent<RectTransform>()->ScreenCenter();
  // The hit is the label itself, not the button. The press then has to find its way up to the
  // parent that handles it.
  EXPECT_EQ(events.Raycast(onLabel), label);
  events.PointerDown(Mouse, onLabel);
  events.PointerUp(Mouse, onLabel);
  EXPECT_EQ(clicks["Back"], 1) << "the label's click goes to the button it belongs to";

  // A canvas sorted above covers both.
  GameObject* topCanvas = GameObject::Create("Popup");
  topCanvas->AddComponent<Canvas>()->SortOrder = 10;
  GameObject* veil = GameObject::Create("Veil", &topCanvas->GetTransform());
  veil->AddComponent<UIImage>();  // fills the canvas
  // The veil lies outside the buttons' hierarchy, so no button above it can receive the press, and
  // the count for Front stays at 1.
  EXPECT_EQ(events.Raycast(CenterOf(front)), veil);
  events.PointerDown(Mouse, CenterOf(front));
  events.PointerUp(Mouse, CenterOf(front));
  EXPECT_EQ(clicks["Front"], 1);
}

TEST_F(EventSystemTest, IsPointerOverUIAnswersForButtonsAndEmptyScreen) {
  Button* button = MakeButton("Button", Vec4(100, 100, 200, 100));
  GameObject* caption = Element("Caption", Vec4(600, 100, 300, 100));
  caption->AddComponent<Text>()->RaycastTarget = false;
  EXPECT_TRUE(events.IsPointerOverUI(CenterOf(button)));
  // Half a unit inside the corner at (100, 100) counts as on the button, while x = 99 in the next
  // check is just outside.
  EXPECT_TRUE(events.IsPointerOverUI(Vec2(100.5f, 100.5f)));
  EXPECT_FALSE(events.IsPointerOverUI(Vec2(99, 150)));
  EXPECT_FALSE(events.IsPointerOverUI(Vec2(1000, 800)));
  EXPECT_FALSE(events.IsPointerOverUI(caption->GetComponent<RectTransform>()->ScreenCenter()))
      << "a text that does not catch pointers is not UI under the pointer";
  // Asked by pointer id, the answer depends on where that pointer was last seen, so the mouse has
  // to be moved there first.
  events.PointerMove(Mouse, CenterOf(button));
  EXPECT_TRUE(events.IsPointerOverUI(Mouse));
  // Hiding the object changes the answer for a position at once, without another pointer event.
  button->GetGameObject().SetActive(false);
  EXPECT_FALSE(events.IsPointerOverUI(Vec2(200, 150)));
  button->GetGameObject().SetActive(true);
  // The button is active again by now, so it is the disabled canvas alone that takes it out of
  // reach.
  canvas->SetEnabled(false);
  EXPECT_FALSE(events.IsPointerOverUI(Vec2(200, 150)));
}

TEST_F(EventSystemTest, ClickPathClicksAButtonByItsPathAndFailsOtherwise) {
  GameObject* menu = Element("Menu", Vec4(0, 0, 1920, 1080));
  Button* play = MakeButton("PlayButton", Vec4(800, 500, 300, 100), menu);
  Button* locked = MakeButton("Locked", Vec4(800, 700, 300, 100), menu);
  locked->Interactable = false;
  Element("Title", Vec4(0, 0, 100, 100), menu);
  EXPECT_TRUE(events.ClickPath("Canvas/Menu/PlayButton"));
  EXPECT_EQ(clicks["PlayButton"], 1);
  // A scripted click is a press with its release, so the button must not stay held down.
  EXPECT_FALSE(play->IsPressed());

  struct Case {
    const char* Path;
    const char* Reason;
  };
  const Case cases[] = {
      {"Canvas/Menu/NoSuchButton", "no active object"},
      {"Canvas/Menu/Locked", "not interactable"},
      {"Canvas/Menu/Title", "not a button"},
  };
  for (const Case& c : cases) {
    // A fresh capture in each round, so a message from an earlier case cannot satisfy the checks.
    LogCapture capture;
    EXPECT_FALSE(events.ClickPath(c.Path)) << c.Path;
    EXPECT_TRUE(capture.Contains(c.Path)) << c.Path;
    EXPECT_TRUE(capture.Contains(c.Reason)) << c.Path;
  }
  EXPECT_EQ(clicks["Locked"], 0);

  // Hidden, or covered by something else: a player could not click it either.
  menu->SetActive(false);
  EXPECT_FALSE(events.ClickPath("Canvas/Menu/PlayButton"));
  menu->SetActive(true);
  // The cover spans x 700 to 1300 and y 450 to 750, which encloses the button at 800 to 1100 by
  // 500 to 600. It comes after the menu, so it lies on top.
  GameObject* cover = Element("Cover", Vec4(700, 450, 600, 300));
  cover->AddComponent<UIImage>();
  {
    LogCapture capture;
    EXPECT_FALSE(events.ClickPath("Canvas/Menu/PlayButton"));
    // The log names the path of the object in the way, so a failed script shows what blocked it.
    EXPECT_TRUE(capture.Contains("Canvas/Cover"));
  }
  EXPECT_EQ(clicks["PlayButton"], 1);
}

TEST_F(EventSystemTest, SliderFollowsPressAndDrag) {
  GameObject* object = Element("Volume", Vec4(100, 100, 1000, 50));
  object->AddComponent<UIImage>();
  auto* slider = object->AddComponent<Slider>();
  GameObject* fill = Element("Fill", Vec4(0, 0, 0, 0), object);
  slider->FillRect = fill->GetComponent<RectTransform>();
  std::vector<float> values;
  slider->OnValueChanged.Add([&](float v) { values.push_back(v); });
  slider->MinValue = 0.0f;
  slider->MaxValue = 10.0f;

  // The slider spans x 100 to 1100, so 350 gives (350 - 100) / 1000 = 0.25 of the range 0 to 10,
  // which is 2.5.
  events.PointerDown(Mouse, Vec2(350, 125));  // a quarter along
  EXPECT_NEAR(slider->Value, 2.5f, 1e-4f);
  events.PointerMove(Mouse, Vec2(355, 125));  // under the drag threshold: no change
  EXPECT_NEAR(slider->Value, 2.5f, 1e-4f);
  events.PointerMove(Mouse, Vec2(850, 300));  // dragging, even off the slider vertically
  EXPECT_NEAR(slider->Value, 7.5f, 1e-4f);
  // Far past the right end the fraction would be 4.9. It is held at 1, so the value stops at the
  // maximum.
  events.PointerMove(Mouse, Vec2(5000, 125));
  EXPECT_FLOAT_EQ(slider->Value, 10.0f);
  events.PointerUp(Mouse, Vec2(5000, 125));
  // The three changes are 2.5, 7.5 and 10. The move below the threshold and the release reported
  // nothing.
  EXPECT_EQ(values.size(), 3u);

  slider->WholeNumbers = true;
  slider->SetValue(3.4f);
  EXPECT_FLOAT_EQ(slider->Value, 3.0f);
  // No frame runs in this test, so the fill is brought up to date by hand. Its right anchor is the
  // value's share of the range: 3 / 10 = 0.3.
  slider->RefreshVisuals();
  EXPECT_NEAR(fill->GetComponent<RectTransform>()->AnchorMax.x, 0.3f, 1e-5f);
  values.clear();
  // 3.2 rounds to 3, the value already held. The comparison must therefore come after the
  // rounding, or listeners would be called for nothing.
  slider->SetValue(3.2f);
  EXPECT_TRUE(values.empty()) << "no change, no notification";
}

// A handler that follows drags, like a view turned by dragging the screen.
class DragRecorder : public Component, public PointerHandler {
 public:
  std::vector<std::string> Heard;
  bool WantsDrag() const override { return true; }
  void HandleBeginDrag(const PointerEvent&) override { Heard.push_back("begin"); }
  void HandleDrag(const PointerEvent& e) override {
    // Keeps the whole part of the horizontal movement since the previous event, so the list can be
    // compared as plain text.
    Heard.push_back("drag " + std::to_string(static_cast<int>(e.Delta.x)));
  }
  void HandleEndDrag(const PointerEvent&) override { Heard.push_back("end"); }
};

TEST_F(EventSystemTest, DraggingAPanelGivesUpThePressOfTheButtonOnIt) {
  GameObject* panel = Element("Panel", Vec4(0, 0, 1920, 1080));
  panel->AddComponent<UIImage>();
  auto* drag = panel->AddComponent<DragRecorder>();
  Button* button = MakeButton("Button", Vec4(100, 100, 400, 200), panel);
  // The point lies on the button, which takes the press. The panel is its parent and can still
  // claim the pointer once it moves far enough.
  events.PointerDown(0, Vec2(200, 200));
  EXPECT_TRUE(button->IsPressed());
  events.PointerMove(0, Vec2(230, 200));
  EXPECT_FALSE(button->IsPressed()) << "the panel took the drag";
  events.PointerMove(0, Vec2(240, 200));
  events.PointerUp(0, Vec2(240, 200));
  EXPECT_EQ(clicks["Button"], 0);
  // The first drag reports the whole 30 from the press, including the distance before the drag was
  // recognised, and the next one just its own 10. The release is still over the button, yet the
  // press was already given up, so it does not click.
  EXPECT_EQ(drag->Heard, (std::vector<std::string>{"begin", "drag 30", "drag 10", "end"}));
}

// The input module's mouse and fingers reach the buttons through OnFrameBegin.
class EventSystemInputTest : public ::testing::Test {
 protected:
  EventSystemInputTest()
      : input(engine.AddModule<Input>()),
        render(engine.AddModule<RenderSystem>(std::make_unique<NullRenderDevice>(1280, 720))),
        events(engine.AddModule<EventSystem>()) {
    GameObject* canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<Canvas>();
    GameObject* object = GameObject::Create("Gas", &canvasObject->GetTransform());
    auto* rect = object->AddComponent<RectTransform>();
    rect->AnchoredPosition = Vec2(0.0f);
    // 300 units become 200 pixels at a scale of 2/3, the ratio of 1280 to 1920. The button
    // therefore covers x 540 to 740 and y 260 to 460.
    rect->SizeDelta = Vec2(300.0f, 300.0f);  // 200×200 pixels in the middle of 1280×720
    object->AddComponent<UIImage>();
    button = object->AddComponent<Button>();
    button->OnClick.Add([this] { ++clicks; });
  }
  // Input set on the module reaches the buttons when a frame begins, so a test calls this after a
  // change before it looks at the result.
  void Frame() { engine.Frame(1.0 / 60.0); }

  // Must stay the first member: members are initialised in the order of declaration, and the three
  // references below come from modules added to the engine.
  Engine engine;
  Input& input;
  RenderSystem& render;
  EventSystem& events;
  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(EventSystemInputTest, MouseAndTouchesFromTheInputModuleClick) {
  input.SetMousePosition(Vec2(640, 360));
  // Press and release go into separate frames, so that the pressed state between them can be seen.
  input.SetMouseButton(0, true);
  Frame();
  EXPECT_TRUE(button->IsPressed());
  input.SetMouseButton(0, false);
  Frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(events.IsPointerOverUI(EventSystem::MousePointer));

  // (600, 330) is inside the button, and (1200, 700) below is well outside it.
  input.InjectTouch(0, TouchPhase::Began, 600, 330);
  Frame();
  EXPECT_TRUE(button->IsPressed());
  input.InjectTouch(0, TouchPhase::Moved, 1200, 700);
  Frame();
  input.InjectTouch(0, TouchPhase::Ended, 1200, 700);
  Frame();
  EXPECT_EQ(clicks, 1) << "lifted off the button";
  EXPECT_FALSE(button->IsPressed());

  // On a mobile platform the mouse is a finger: it still presses, through the touches.
  input.SetMobilePlatform(true);
  // Moves the mouse off the button first, so the press that follows starts from a pointer that
  // arrives anew.
  input.SetMousePosition(Vec2(10, 10));
  Frame();
  input.SetMousePosition(Vec2(640, 360));
  input.SetMouseButton(0, true);
  Frame();
  EXPECT_TRUE(button->IsPressed());
  input.SetMouseButton(0, false);
  Frame();
  // Exactly one more click: the press must not count twice, once as the mouse and once as a touch.
  EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace sk
