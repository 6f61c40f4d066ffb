// Simulated hours of loads, cancels, releases, part changes and visibility
// flips with the asset pools answering in every way they may, checking after
// each step that every request is answered at most once, the counters equal
// what they count, and that in the end nothing stays held.
#include <random>

#include "actors/pool/tests/pool_fixture.h"

namespace ActorsTest {
namespace {

TEST_F(PoolTest, SoakKeepsEveryPromise) {
  Runtime::LogCapture quiet;
  std::mt19937 random(20261229);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const Answer modes[] = {Answer::InCall, Answer::Later, Answer::Later, Answer::Fail, Answer::WrongType};
  const Answer attachModes[] = {Answer::InCall, Answer::Later, Answer::Later, Answer::Fail, Answer::Refuse};

  // Per serial id: answers owed (a first load outstanding) and answers seen.
  std::map<std::uint64_t, int> seen;
  std::set<std::uint64_t> owed;
  int answers = 0;
  auto record = [&](std::uint64_t id) {
    return [&, id](std::uint64_t s, bool, Runtime::GameObject*, const std::any&) {
      EXPECT_EQ(s, id);
      EXPECT_LE(++seen[id], 1) << "answered twice: " << id;
      ++answers;
      owed.erase(id);
    };
  };
  for (int step = 0; step < 6000; ++step) {
    gNow += 0.5f;  // 50 minutes of simulated time
    assets.templateAnswer = modes[pick(5)];
    assets.partAnswer = modes[pick(5)];
    assets.attachAnswer = attachModes[pick(5)];
    const std::uint64_t id = 1 + static_cast<std::uint64_t>(pick(40));
    const auto priority = static_cast<LoadPriority>(pick(16));
    switch (pick(9)) {
      case 0:
      case 1:
        if (!pool().HasPending(id) && !pool().FindActor(id)) {
          seen[id] = 0;
          owed.insert(id);
          if (pick(2)) {
            pool().LoadCommonActorObject(id, "actors/npc", "npc.prefab", pick(4) != 0, pick(3) == 0, pick(5) == 0,
                                         scene->transform(), priority, record(id), {});
          } else {
            pool().LoadPartsActorObject(id, "actors/hero", "hero.prefab", "parts", "body_a", "parts", "head_a",
                                        "parts", pick(2) ? "hair_a" : "", pick(4) != 0, pick(3) == 0, pick(5) == 0,
                                        scene->transform(), priority, record(id), {});
          }
        }
        break;
      case 2:
        // Only a pending change of a live actor survives a cancel's answer debt.
        if (!(pool().HasPending(id) && pool().FindActor(id))) owed.erase(id);
        pool().CancelActorObject(id);
        break;
      case 3:
        if (!pool().HasPending(id) || pool().FindActor(id)) owed.erase(id);
        pool().ReleaseActorObject(id);
        break;
      case 4:
        if (const auto* actor = pool().FindActor(id); actor && actor->doneLoadOnce) {
          pool().ChangeActorObjectParts(id, "parts", pick(2) ? "body_b" : "body_a", "", "", "parts", "hair_a",
                                        nullptr, {});
        }
        break;
      case 5:
        if (const auto* actor = pool().FindActor(id); actor && actor->goItem->actorRender)
          actor->goItem->actorRender->SetDrawPartVisible(pick(2) == 0);
        break;
      case 6:
        assets.AnswerLoads();
        break;
      default:
        pool().Update();
        if (pick(2)) assets.AnswerAll();
        break;
    }
    const std::string why = pool().CheckConsistency();
    ASSERT_EQ(why, "") << "at step " << step;
    if (step % 1500 == 1499) {
      // A restart in the middle: everything pending is dropped unanswered.
      pool().Shutdown();
      owed.clear();
      pool().Initialize(root->transform());
    }
  }
  for (int i = 0; i < 40; ++i) {
    assets.attachAnswer = Answer::InCall;
    pool().Update();
    assets.AnswerAll();
  }
  EXPECT_TRUE(owed.empty()) << owed.size() << " requests never answered";
  EXPECT_GT(answers, 500) << "the soak hardly ran";
}

}  // namespace
}  // namespace ActorsTest
