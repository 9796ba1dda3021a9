// The ownership rules an owner can get wrong: a handle closed twice or
// never, a move that leaves two owners, a selection not put back.
#include "Handles.h"

#include "Com.h"

#include <gtest/gtest.h>

#include <vector>

namespace win {
namespace {

// Records what the owner template closes.
struct CountingTraits {
    using Handle = int;
    static inline std::vector<int> closed;
    static Handle None() { return 0; }
    static bool Usable(Handle h) { return h > 0; }
    static void Close(Handle h) { closed.push_back(h); }
};
using Counted = Owner<CountingTraits>;

class OwnerTest : public ::testing::Test {
protected:
    void SetUp() override { CountingTraits::closed.clear(); }
    const std::vector<int>& Closed() const { return CountingTraits::closed; }
};

TEST_F(OwnerTest, ClosesOnceWhateverHappensToIt) {
    {
        Counted a(1);
        Counted b(std::move(a));  // the handle goes with the move
        EXPECT_FALSE(a);
        EXPECT_EQ(b.Get(), 1);
        Counted c(2);
        c = std::move(b);  // 2 is closed, 1 moves over
        EXPECT_EQ(Closed(), std::vector<int>{2});
        c = std::move(c);  // moving onto itself keeps the handle
        EXPECT_EQ(c.Get(), 1);
    }
    EXPECT_EQ(Closed(), (std::vector<int>{2, 1}));
}

TEST_F(OwnerTest, ResetAndRelease) {
    Counted a(1);
    a.Reset(1);  // taking the same handle again must not close it
    EXPECT_TRUE(Closed().empty());
    a.Reset(3);
    EXPECT_EQ(Closed(), std::vector<int>{1});
    EXPECT_EQ(a.Release(), 3);  // given away: not closed by the owner
    EXPECT_FALSE(a);
    a.Reset(-1);  // unusable values are held but never closed
    a.Reset();
    EXPECT_EQ(Closed(), std::vector<int>{1});
}

TEST(KernelHandle, NullAndInvalidHandleValueMeanNothing) {
    EXPECT_FALSE(KernelHandle());
    EXPECT_FALSE(KernelHandle(INVALID_HANDLE_VALUE));  // and its destructor closes nothing
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    {
        KernelHandle owner(event);
        EXPECT_TRUE(owner);
        DWORD flags = 0;
        EXPECT_TRUE(GetHandleInformation(owner.Get(), &flags));
    }
    DWORD flags = 0;
    EXPECT_FALSE(GetHandleInformation(event, &flags)) << "closed at the end of the scope";
}

TEST(GdiObject, DeletedAtTheEndOfTheScope) {
    HPEN raw = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    ASSERT_NE(raw, nullptr);
    {
        Pen pen(raw);
        EXPECT_EQ(GetObjectType(pen.Get()), DWORD(OBJ_PEN));
    }
    EXPECT_EQ(GetObjectType(raw), 0u);
}

TEST(DeviceContexts, MoveHandsTheContextOver) {
    MemoryDC a;
    ASSERT_TRUE(a);
    const HDC raw = a.Get();
    MemoryDC b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b.Get(), raw);
    b.Reset();
    EXPECT_EQ(GetObjectType(raw), 0u) << "deleted once, by the owner it was moved to";

    ScreenDC screen;
    ASSERT_TRUE(screen);
    WindowDC moved(std::move(screen));
    EXPECT_FALSE(screen);
    EXPECT_GT(GetDeviceCaps(moved.Get(), LOGPIXELSY), 0);
}

TEST(Selection, PutsTheFirstDisplacedObjectBack) {
    MemoryDC dc;
    ASSERT_TRUE(dc);
    const HGDIOBJ original = GetCurrentObject(dc.Get(), OBJ_PEN);
    Pen red(CreatePen(PS_SOLID, 1, RGB(255, 0, 0))), blue(CreatePen(PS_SOLID, 1, RGB(0, 0, 255)));
    {
        Selection selection(dc.Get(), red.Get());
        EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PEN), red.Get());
        EXPECT_TRUE(selection.Select(blue.Get()));  // red is displaced now, but it is not what comes back
        Selection moved(std::move(selection));      // restored once, by the new owner
        EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PEN), blue.Get());
    }
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PEN), original);

    Selection selection(dc.Get());
    EXPECT_FALSE(selection.Select(nullptr));
    EXPECT_TRUE(selection.Select(red.Get()));
    selection.Restore();
    EXPECT_EQ(GetCurrentObject(dc.Get(), OBJ_PEN), original);
    EXPECT_TRUE(selection.Select(blue.Get())) << "usable again after Restore";
}

// A COM object that only counts its references.
class CountedUnknown : public IUnknown {
public:
    ULONG references = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
};

TEST(ComRef, OneReleaseForEveryReferenceHeld) {
    CountedUnknown object;
    {
        ComRef<IUnknown> first(&object);  // adopts the reference the object was made with
        ComRef<IUnknown> copy(first);
        EXPECT_EQ(object.references, 2u);
        ComRef<IUnknown> moved(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(object.references, 2u);
        copy = moved;  // copying onto a holder releases what it held
        EXPECT_EQ(object.references, 2u);
        *copy.Receive() = nullptr;  // Receive releases the old reference first
        EXPECT_EQ(object.references, 1u);
        IUnknown* given = moved.Release();
        EXPECT_EQ(object.references, 1u);
        moved = ComRef<IUnknown>(given);
    }
    EXPECT_EQ(object.references, 0u);
}

}  // namespace
}  // namespace win
