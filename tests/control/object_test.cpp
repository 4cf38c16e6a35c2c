// A new control and the members that need no crate: construction values,
// the connection type and address rules, the extent and the face.
#include "IHVPowerSupply.h"
#include "module_fixture.h"

namespace tenvolt_test {
namespace {

using namespace automation;

// A control made by class id, with no crate and no connect.
TEST(NewControl, StartsWithTcpIpAndAPrivateDefaultAddress)
{
	DispatchClient h = new_control();
	const Variant type = h.get(id::ConnectionType);
	// Connection type 0 is the starting value. CLibraryRelease answers without a crate.
	EXPECT_EQ(to_long(type), 0);
	const Variant address = h.get(id::Address);
	ASSERT_EQ(address.vt(), VT_BSTR);
	EXPECT_EQ(to_string(address), "192.168.1.1");
	EXPECT_EQ(to_string(h.get(id::CLibraryRelease)), "1.0");
}

TEST(NewControl, MembersThatNeedTheCrateFailWhileNotConnected)
{
	DispatchClient h = new_control();
	Variant slots;
	// Each of these calls needs a live connection, so a control never connected must fail each
	// with E_FAIL.
	const std::vector<std::pair<const char *, std::function<void()>>> calls = {
	    {"Disconnect", [&] { h.call(id::Disconnect); }},
	    {"GetCrateMap", [&] { h.call(id::GetCrateMap, {out(slots)}); }},
	    {"NumberOfSlots", [&] { h.get(id::NumberOfSlots); }},
	    {"ParameterValue",
	     [&] {
		     h.get(id::ParameterValue, {SHORT{0}, "VMon", LONG{0}});
	     }},
	    {"ChannelName",
	     [&] {
		     h.get(id::ChannelName, {SHORT{0}, SHORT{0}});
	     }},
	    {"SystemPropertyValue", [&] { h.get(id::SystemPropertyValue, {"ModelName"}); }},
	    {"Commands", [&] { h.get(id::Commands); }},
	};
	for (const auto &[name, call] : calls)
		EXPECT_EQ(hr_of(call), E_FAIL) << name;
	// The failed GetCrateMap wrote nothing into its output.
	EXPECT_EQ(slots.vt(), VT_EMPTY);
}

TEST(ConnectionType, OutOfRangeIsRefusedAndKeepsTheOldValue)
{
	DispatchClient h = new_control();
	// Type 2 is set first, so each refused value can be seen to keep it rather than fall back to
	// 0.
	h.put(id::ConnectionType, LONG{2});
	// 3 is one past the accepted range, and 0x7FFFFFFF is the far end of LONG.
	for (LONG bad : {3, -1, 0x7FFFFFFF}) {
		SCOPED_TRACE(bad);
		EXPECT_EQ(hr_of([&] { h.put(id::ConnectionType, bad); }), E_INVALIDARG);
		EXPECT_EQ(to_long(h.get(id::ConnectionType)), 2);
	}
}

TEST(Address, AcceptedKindsFollowTheStoredConnectionType)
{
	struct Case {
		LONG type;
		Variant value;
		HRESULT expected;
	};
	// Types 0 and 1 take the address as text. Type 2 takes it as a 16- or 32-bit integer, and
	// 70000, beyond 16 bits, is still accepted. Other kinds are refused.
	const Case cases[] = {
	    {0, Variant("10.0.0.7"), S_OK},         {1, Variant("10.0.0.7"), S_OK},
	    {0, Variant(LONG{7}), E_INVALIDARG},    {0, Variant(2.5), E_INVALIDARG},
	    {2, Variant(SHORT{7}), S_OK},           {2, Variant(LONG{70000}), S_OK},
	    {2, Variant("10.0.0.7"), E_INVALIDARG}, {2, Variant(FLOAT{7}), E_INVALIDARG},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(::testing::Message() << "type " << c.type << ", kind " << c.value.vt());
		// A new control for each case, so each starts at type 0 with the default address.
		DispatchClient h = new_control();
		h.put(id::ConnectionType, c.type);
		EXPECT_EQ(hr_of([&] { h.put(id::Address, c.value); }), c.expected);
		const Variant stored = h.get(id::Address);
		if (c.expected == S_OK) {
			// An accepted address is stored in the kind it was given.
			EXPECT_EQ(stored.vt(), c.value.vt());
		} else {
			// A refused address leaves the default text in place.
			EXPECT_EQ(to_string(stored), "192.168.1.1");
		}
	}
}

// Called early-bound, as a late-bound dispatcher hands a reference over as
// the value it refers to.
TEST(Address, ReferencesAndArraysAreNotTexts)
{
	DispatchClient h = new_control();
	// QueryInterface with the control's interface id gives the early-bound interface, whose
	// put_Address receives the VARIANT exactly as built here.
	ComPtr<tenvolt::IHVPowerSupply> early;
	ASSERT_EQ(h.get()->QueryInterface(kInterfaceId, early.put_void()), S_OK);

	Variant text("127.0.0.1");
	VARIANT by_reference;
	VariantInit(&by_reference);
	by_reference.vt = VT_BYREF | VT_BSTR;
	// The reference points into the BSTR that text owns, so text must outlive the call. The
	// control must refuse it rather than follow it.
	by_reference.pbstrVal = &text.get()->bstrVal;
	EXPECT_EQ(early->put_Address(by_reference), E_INVALIDARG);

	SafeArray array(VT_BSTR, 0, 1);
	VARIANT text_array;
	VariantInit(&text_array);
	text_array.vt = VT_ARRAY | VT_BSTR;
	text_array.parray = array.get();
	// An array of texts is refused too, and neither refusal changes the stored default.
	EXPECT_EQ(early->put_Address(text_array), E_INVALIDARG);
	EXPECT_EQ(to_string(h.get(id::Address)), "192.168.1.1");
}

TEST(Address, CopyHandedOutIsTheCallersOwn)
{
	DispatchClient h = new_control();
	h.put(id::Address, "127.0.0.9");
	{
		Variant copy = h.get(id::Address);
		ASSERT_EQ(copy.vt(), VT_BSTR);
		// Changing and releasing the caller's copy leaves the stored text alone.
		copy.get()->bstrVal[0] = u'X';
	}
	EXPECT_EQ(to_string(h.get(id::Address)), "127.0.0.9");
}

class ControlServices : public ::testing::Test
{
protected:
	// A failed query fails the test through EXPECT_EQ but still returns a null pointer, which each
	// caller checks.
	template <class I>
	ComPtr<I> query(const IID &iid)
	{
		ComPtr<I> p;
		EXPECT_EQ(h_.get()->QueryInterface(iid, p.put_void()), S_OK);
		return p;
	}

	DispatchClient h_ = new_control();
};

TEST_F(ControlServices, SavingAndLoadingKeepsTheExtentAndNothingElse)
{
	ComPtr<IOleObject> ole = query<IOleObject>(IID_IOleObject);
	ComPtr<IPersistStreamInit> persist = query<IPersistStreamInit>(IID_IPersistStreamInit);
	ASSERT_TRUE(ole && persist);
	SIZEL extent{1234, 567};
	// Setting the extent marks the control dirty.
	ASSERT_EQ(ole->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
	EXPECT_EQ(persist->IsDirty(), S_OK);
	// Type and address are changed here to show below that saving does not keep them.
	h_.put(id::ConnectionType, LONG{2});
	h_.put(id::Address, SHORT{5});

	ComPtr<MemoryStream> stream = MemoryStream::create();
	// Saving with TRUE clears the dirty flag, so IsDirty then gives S_FALSE.
	ASSERT_EQ(persist->Save(stream.get(), TRUE), S_OK);
	EXPECT_EQ(persist->IsDirty(), S_FALSE);
	// The stream holds exactly eight bytes, and the reloaded control shows they carry only the
	// extent.
	EXPECT_EQ(stream->bytes(), (std::vector<BYTE>{0xD2, 0x04, 0, 0, 0x37, 0x02, 0, 0}));
	ULARGE_INTEGER size_max = 0;
	ASSERT_EQ(persist->GetSizeMax(&size_max), S_OK);
	// GetSizeMax reports the size just written.
	EXPECT_EQ(size_max, stream->bytes().size());

	DispatchClient loaded = new_control();
	ComPtr<IPersistStreamInit> loaded_persist;
	ASSERT_EQ(loaded.get()->QueryInterface(IID_IPersistStreamInit, loaded_persist.put_void()), S_OK);
	// Rewound so that Load reads from the first byte Save wrote.
	stream->rewind();
	ASSERT_EQ(loaded_persist->Load(stream.get()), S_OK);
	ComPtr<IOleObject> loaded_ole;
	ASSERT_EQ(loaded.get()->QueryInterface(IID_IOleObject, loaded_ole.put_void()), S_OK);
	SIZEL loaded_extent{};
	ASSERT_EQ(loaded_ole->GetExtent(DVASPECT_CONTENT, &loaded_extent), S_OK);
	EXPECT_EQ(loaded_extent.cx, 1234);
	EXPECT_EQ(loaded_extent.cy, 567);
	// The loaded control has its own starting type and address, not the saved control's.
	EXPECT_EQ(to_long(loaded.get(id::ConnectionType)), 0);
	EXPECT_EQ(to_string(loaded.get(id::Address)), "192.168.1.1");

	CLSID clsid{};
	EXPECT_EQ(loaded_persist->GetClassID(&clsid), S_OK);
	EXPECT_EQ(clsid, kClassId);
}

TEST_F(ControlServices, ShortStreamLeavesTheExtentAsItWas)
{
	ComPtr<IOleObject> ole = query<IOleObject>(IID_IOleObject);
	ComPtr<IPersistStreamInit> persist = query<IPersistStreamInit>(IID_IPersistStreamInit);
	ASSERT_TRUE(ole && persist);
	SIZEL before{};
	ASSERT_EQ(ole->GetExtent(DVASPECT_CONTENT, &before), S_OK);
	// Seven bytes is one short of the eight a saved extent takes. Load must fail with
	// STG_E_READFAULT and keep the extent it had.
	ComPtr<MemoryStream> stream = MemoryStream::create({1, 2, 3, 4, 5, 6, 7});
	EXPECT_EQ(persist->Load(stream.get()), STG_E_READFAULT);
	SIZEL after{};
	ASSERT_EQ(ole->GetExtent(DVASPECT_CONTENT, &after), S_OK);
	EXPECT_EQ(after.cx, before.cx);
	EXPECT_EQ(after.cy, before.cy);
}

TEST_F(ControlServices, FaceIsARectangleWithTheTitleCentredOnTheBaseline)
{
	ComPtr<IViewObject> view = query<IViewObject>(IID_IViewObject);
	ASSERT_TRUE(view);
	struct Case {
		RECTL bounds;
		std::string text_line;
	};
	// The title goes at the centre of the bounds, (left+right)/2 and (top+bottom)/2. 200 by 100
	// gives 100 50, (-7+0)/2 and (-3+0)/2 give -3 and -1, and (10+15)/2 and (20+25)/2 give 12 and
	// 22.
	const Case cases[] = {
	    {{0, 0, 200, 100}, "TextOut 100 50 TOLM HVPowerSupply"},
	    // Each division by 2 truncates towards zero.
	    {{-7, -3, 0, 0}, "TextOut -3 -1 TOLM HVPowerSupply"},
	    {{10, 20, 15, 25}, "TextOut 12 22 TOLM HVPowerSupply"},
	};
	for (const Case &c : cases) {
		RecordingDeviceContext dc;
		ASSERT_EQ(view->Draw(DVASPECT_CONTENT, &dc, &c.bounds), S_OK);
		const RECTL &b = c.bounds;
		// Draw makes exactly three calls in this order: the rectangle of the bounds, centre and
		// baseline alignment, then the title at the centre.
		EXPECT_EQ(dc.calls(),
		          (std::vector<std::string>{"Rectangle " + std::to_string(b.left) + " " + std::to_string(b.top) + " " +
		                                        std::to_string(b.right) + " " + std::to_string(b.bottom),
		                                    "SetTextAlign " + std::to_string(TA_CENTER | TA_BASELINE), c.text_line}));
	}
	RECTL bounds{0, 0, 1, 1};
	// A null device context is an argument error.
	EXPECT_EQ(view->Draw(DVASPECT_CONTENT, nullptr, &bounds), E_INVALIDARG);
}

TEST_F(ControlServices, AnswersOnlyTheInterfacesItHas)
{
	// Each listed interface must be answered.
	for (const IID &iid : {kInterfaceId, IID_IDispatch, IID_IUnknown, IID_IViewObject, IID_IOleObject,
	                       IID_IPersistStreamInit, IID_IPersist, IID_IProvideClassInfo, IID_IProvideClassInfo2})
		EXPECT_TRUE(query<IUnknown>(iid)) << to_string(iid);
	ComPtr<IUnknown> none;
	// A refused query returns E_NOINTERFACE and leaves the out pointer null.
	EXPECT_EQ(h_.get()->QueryInterface(IID_IClassFactory, none.put_void()), E_NOINTERFACE);
	EXPECT_FALSE(none);
}

} // namespace
} // namespace tenvolt_test
