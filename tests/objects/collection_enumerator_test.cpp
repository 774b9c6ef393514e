// _NewEnum of CommandBars and CommandBarControls early-bound through the built Vanu.dll: the
// enumerator's items are the collection's own Item results, asked for when Next reaches them,
// and the walk ends where the collection does, without ever leaving an object or a Java
// reference behind.
#include "object_model_fixture.h"

namespace vanu_test {
namespace {

constexpr HRESULT kJavaFailure = 0x80040201;

class CollectionEnumeratorTest : public ObjectModelTest {
 protected:
  void SetUp() override {
    ObjectModelTest::SetUp();
    // As a host does: a pending exception becomes a failure, anything else kEndResult.
    host_.onEndJavaCall = [this](JNIEnv* env) {
      const std::string pending = jvm_.PendingException(env);
      pendingAtEnd_.push_back(pending);
      host_.endJavaCallResult = pending.empty() ? kEndResult : kJavaFailure;
      jvm_.ClearException(env);
    };
  }

  // `count` new Java objects of `javaClass` that Java answers with (the test holds them).
  std::vector<jobject> JavaObjects(const char* javaClass, int count) {
    std::vector<jobject> made;
    for (int i = 0; i < count; ++i) {
      made.push_back(jvm_.NewGlobalInstance(javaClass));
      answered_.push_back(jvm_.Describe(made.back(), false));
    }
    return made;
  }

  // The controls collection answers getCount with `count` and Item(i) with items[i-1];
  // an index with no item throws, as the model does.
  void AnswerControls(int count, const std::vector<jobject>& items) {
    jvm_.OnCall(kJavaControls, "getCount", [count](JavaCallContext&) {
      jvalue v{};
      v.i = count;
      return v;
    });
    jvm_.OnCall(kJavaControls, "Item", [items](JavaCallContext& call) {
      jvalue v{};
      const jint index = call.args[0].i;
      if (index >= 1 && index <= static_cast<jint>(items.size())) {
        v.l = items[index - 1];
      } else {
        call.jvm.Throw(call.env, "java/lang/IndexOutOfBoundsException");
      }
      return v;
    });
  }

  // CommandBars answers Item(Integer i) with bars[i-1]; past the last bar with null, or by
  // throwing `pastTheEnd` when it is given.
  void AnswerBars(const std::vector<jobject>& bars, const char* pastTheEnd = nullptr) {
    const std::string thrown = pastTheEnd != nullptr ? pastTheEnd : "";
    jvm_.OnCall(kJavaBars, "Item", [bars, thrown](JavaCallContext& call) {
      jvalue v{};
      jint index = 0;
      if (call.jvm.IntegerValue(call.args[0].l, &index) && index >= 1 &&
          index <= static_cast<jint>(bars.size())) {
        v.l = bars[index - 1];
      } else if (!thrown.empty()) {
        call.jvm.Throw(call.env, thrown);
      }
      return v;
    });
  }

  template <class Collection>
  ComPtr<IEnumVARIANT> Enumerate(Collection* collection) {
    ComPtr<IUnknown> made;
    EXPECT_EQ(S_OK, collection->get__NewEnum(made.Receive()));
    ComPtr<IEnumVARIANT> enumerator;
    if (made) {
      EXPECT_EQ(S_OK, made->QueryInterface(IID_IEnumVARIANT, enumerator.ReceiveVoid()));
    }
    return enumerator;
  }

  // Next(count): its result, and what it fetched as "<Java object> (application: ..., parent:
  // ...)" per item; the items are released. Slots past those fetched must stay untouched.
  struct Fetched {
    HRESULT result;
    Texts items;
  };
  Fetched Next(IEnumVARIANT* enumerator, ULONG count) {
    std::vector<VARIANT> slots(count + 1);
    for (VARIANT& slot : slots) {
      VariantInit(&slot);
      V_VT(&slot) = VT_I4;
      V_I4(&slot) = 0x5A5A5A5A;
    }
    ULONG fetched = 0xDEADBEEF;
    Fetched out{enumerator->Next(count, slots.data(), &fetched), {}};
    EXPECT_LE(fetched, count);
    for (ULONG i = 0; i < fetched && i < count; ++i) {
      if (V_VT(&slots[i]) != VT_DISPATCH) {
        out.items.push_back("type " + std::to_string(V_VT(&slots[i])));
      } else {
        out.items.push_back(JavaOf(V_DISPATCH(&slots[i])) +
                            Describe(V_DISPATCH(&slots[i]), true).substr(
                                Describe(V_DISPATCH(&slots[i])).size()));
      }
      VariantClear(&slots[i]);
    }
    for (ULONG i = fetched; i <= count && fetched <= count; ++i) {
      EXPECT_TRUE(V_VT(&slots[i]) == VT_I4 || V_VT(&slots[i]) == VT_EMPTY) << "slot " << i;
    }
    return out;
  }

  std::string Of(jobject javaObject, const std::string& parent) const {
    return jvm_.Describe(javaObject, false) + " (application: application, parent: " + parent +
           ")";
  }
  std::string Bar() const { return "CommandBar " + JavaOf(bar_.get()); }
  std::string ItemCall(const std::string& self, int index) const {
    return "CallObjectMethodA(global " + self + ", Item, " + std::to_string(index) + ")";
  }
};

TEST_F(CollectionEnumeratorTest, ControlsComeInOrderEachMadeAsItemMakesIt) {
  MakeObjectModel();
  const std::vector<jobject> items = JavaObjects(kJavaControl, 3);
  AnswerControls(3, items);
  ComPtr<IEnumVARIANT> walk = Enumerate(controls_.get());
  ASSERT_TRUE(walk);
  EXPECT_EQ(Texts{}, JavaCalls()) << "nothing is asked before Next";

  Fetched first = Next(walk.get(), 2);
  EXPECT_EQ(S_OK, first.result);
  EXPECT_EQ((Texts{Of(items[0], Bar()), Of(items[1], Bar())}), first.items);
  Fetched rest = Next(walk.get(), 2);
  EXPECT_EQ(S_FALSE, rest.result);
  EXPECT_EQ(Texts{Of(items[2], Bar())}, rest.items);
  Fetched after = Next(walk.get(), 1);
  EXPECT_EQ(S_FALSE, after.result);
  EXPECT_EQ(Texts{}, after.items);

  const std::string self = JavaOf(controls_.get());
  EXPECT_EQ((Texts{"CallIntMethodA(global " + self + ", getCount)", ItemCall(self, 1),
                   ItemCall(self, 2), ItemCall(self, 3)}),
            JavaCalls());
}

TEST_F(CollectionEnumeratorTest, BarsComeInOrderUntilJavaGivesNoBarOrThrows) {
  const struct {
    const char* pastTheEnd;  // null: Java answers null past the last bar
    Texts pending;           // what the host found pending at each EndJavaCall of the walk
  } rows[] = {
      // Items 1 and 2 each hand the environment back twice (binding, end); a null Item
      // result hands back nothing.
      {nullptr, {"", "", "", ""}},
      {"java/lang/IndexOutOfBoundsException",
       {"", "", "", "", "java/lang/IndexOutOfBoundsException"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pastTheEnd != nullptr ? row.pastTheEnd : "null");
    const std::vector<jobject> bars = JavaObjects(kJavaBar, 2);
    AnswerBars(bars, row.pastTheEnd);
    ClearCalls();
    ComPtr<IEnumVARIANT> walk = Enumerate(bars_.get());
    ASSERT_TRUE(walk);
    Fetched all = Next(walk.get(), 5);
    EXPECT_EQ(S_FALSE, all.result) << "the end of the bars is not an error";
    EXPECT_EQ((Texts{Of(bars[0], "parent"), Of(bars[1], "parent")}), all.items);
    const std::string self = JavaOf(bars_.get());
    EXPECT_EQ((Texts{"CallObjectMethodA(global " + self + ", Item, local java/lang/Integer(1))",
                     "CallObjectMethodA(global " + self + ", Item, local java/lang/Integer(2))",
                     "CallObjectMethodA(global " + self + ", Item, local java/lang/Integer(3))"}),
              JavaCalls());
    EXPECT_EQ(row.pending, pendingAtEnd_);
    EXPECT_EQ(S_FALSE, Next(walk.get(), 1).result);
    EXPECT_EQ(3u, JavaCalls().size()) << "an ended walk asks Java nothing more";
  }
}

TEST_F(CollectionEnumeratorTest, AnEmptyCollectionEndsAtOnce) {
  MakeObjectModel();
  AnswerControls(0, {});
  ComPtr<IEnumVARIANT> walk = Enumerate(controls_.get());
  ASSERT_TRUE(walk);
  Fetched none = Next(walk.get(), 1);
  EXPECT_EQ(S_FALSE, none.result);
  EXPECT_EQ(Texts{}, none.items);
  EXPECT_EQ(Texts{"CallIntMethodA(global " + JavaOf(controls_.get()) + ", getCount)"}, JavaCalls());
}

TEST_F(CollectionEnumeratorTest, SkipResetAndCloneKeepTheirOwnPlace) {
  MakeObjectModel();
  const std::vector<jobject> items = JavaObjects(kJavaControl, 3);
  AnswerControls(3, items);
  ComPtr<IEnumVARIANT> walk = Enumerate(controls_.get());
  ASSERT_TRUE(walk);
  EXPECT_EQ(S_OK, walk->Skip(1));
  ComPtr<IEnumVARIANT> clone;
  ASSERT_EQ(S_OK, walk->Clone(clone.Receive()));
  EXPECT_EQ(Texts{Of(items[1], Bar())}, Next(clone.get(), 1).items);
  EXPECT_EQ(Texts{Of(items[1], Bar())}, Next(walk.get(), 1).items) << "the clone moved alone";
  EXPECT_EQ(S_FALSE, walk->Skip(5)) << "past the end";
  EXPECT_EQ(S_FALSE, Next(walk.get(), 1).result);
  EXPECT_EQ(Texts{Of(items[2], Bar())}, Next(clone.get(), 1).items);

  ClearCalls();
  EXPECT_EQ(S_OK, walk->Reset());
  Fetched again = Next(walk.get(), 3);
  EXPECT_EQ(S_OK, again.result);
  EXPECT_EQ((Texts{Of(items[0], Bar()), Of(items[1], Bar()), Of(items[2], Bar())}), again.items);
  EXPECT_EQ(4u, JavaCalls().size()) << "after Reset the count is asked again";
  EXPECT_EQ(E_INVALIDARG, walk->Clone(nullptr));
}

TEST_F(CollectionEnumeratorTest, AFailureInsideNextEndsTheLoopWithTheMembersError) {
  MakeObjectModel();
  const std::vector<jobject> items = JavaObjects(kJavaControl, 1);
  const struct {
    const char* name;
    bool countThrows;
    int count;  // the count Java gives; Item throws past the one control
  } rows[] = {
      {"Count throws", true, 0},
      {"Item 2 throws", false, 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    AnswerControls(row.count, items);
    if (row.countThrows) Answer(kJavaControls, "getCount", Throws("java/lang/IllegalStateException"));
    ComPtr<IEnumVARIANT> walk = Enumerate(controls_.get());
    ASSERT_TRUE(walk);
    Fetched failed = Next(walk.get(), 3);
    EXPECT_EQ(kJavaFailure, failed.result);
    EXPECT_EQ(Texts{}, failed.items) << "what this call fetched was released";
    EXPECT_EQ(0, jvm_.FrameDepth(jvm_.env()));
  }
}

TEST_F(CollectionEnumeratorTest, TheBarsWalkStopsAtTheLastSixteenBitIndex) {
  // A Java side that always answers a bar.
  Answer(kJavaBars, "Item", AnswersObject(kJavaBar));
  ComPtr<IEnumVARIANT> walk = Enumerate(bars_.get());
  ASSERT_TRUE(walk);
  int items = 0;
  HRESULT hr = S_OK;
  while (hr == S_OK) {
    hr = walk->Skip(1000);
    items += static_cast<int>(JavaCalls().size());
    ClearCalls();  // keeps the fake JVM's record small
  }
  EXPECT_EQ(S_FALSE, hr);
  EXPECT_EQ(32767, items);
  EXPECT_EQ(S_FALSE, Next(walk.get(), 1).result);
  EXPECT_EQ(Texts{}, JavaCalls());
}

TEST_F(CollectionEnumeratorTest, TheEnumeratorHoldsItsCollectionAndLeavesNothingBehind) {
  MakeObjectModel();
  EXPECT_EQ(E_INVALIDARG, controls_->get__NewEnum(nullptr));
  EXPECT_EQ(E_INVALIDARG, bars_->get__NewEnum(nullptr));
  const std::vector<jobject> items = JavaObjects(kJavaControl, 3);
  AnswerControls(3, items);
  ComPtr<IEnumVARIANT> walk = Enumerate(controls_.get());
  ASSERT_TRUE(walk);
  VARIANT slots[2];
  EXPECT_EQ(E_INVALIDARG, walk->Next(1, nullptr, nullptr));
  EXPECT_EQ(E_INVALIDARG, walk->Next(2, slots, nullptr)) << "more than one needs a count";
  // Only the enumerator holds the collection (and through it the bar) now.
  const std::string bar = Bar();
  control_.Close();
  controls_.Close();
  bar_.Close();
  Fetched one = Next(walk.get(), 1);
  EXPECT_EQ(S_OK, one.result);
  EXPECT_EQ(Texts{Of(items[0], bar)}, one.items);
  EXPECT_EQ(S_FALSE, CanUnloadNow()) << "the enumerator keeps the library loaded";
  // Released half way: TearDown finds no object, reference or frame left.
  walk.Close();
}

}  // namespace
}  // namespace vanu_test
