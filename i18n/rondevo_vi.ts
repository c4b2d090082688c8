<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="vi_VN">
<context>
    <name>AddToCalendar</name>
    <message>
        <source>Saved to %1</source>
        <translation>Đã lưu vào %1</translation>
    </message>
    <message>
        <source>Add to calendar</source>
        <translation>Thêm vào lịch</translation>
    </message>
    <message>
        <source>Save as file…</source>
        <translation>Lưu thành tệp…</translation>
    </message>
    <message>
        <source>Open in calendar</source>
        <translation>Mở bằng ứng dụng lịch</translation>
    </message>
    <message>
        <source>Save calendar file</source>
        <translation>Lưu tệp lịch</translation>
    </message>
    <message>
        <source>Calendar files (*.ics)</source>
        <translation>Tệp lịch (*.ics)</translation>
    </message>
</context>
<context>
    <name>AuthView</name>
    <message>
        <source>Welcome back</source>
        <translation>Chào mừng bạn trở lại</translation>
    </message>
    <message>
        <source>Create your account</source>
        <translation>Tạo tài khoản</translation>
    </message>
    <message>
        <source>Verify your email</source>
        <translation>Xác minh email</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>Quên mật khẩu?</translation>
    </message>
    <message>
        <source>Reset password</source>
        <translation>Đặt lại mật khẩu</translation>
    </message>
    <message>
        <source>Sign In</source>
        <translation>Đăng nhập</translation>
    </message>
    <message>
        <source>Sign Up</source>
        <translation>Đăng ký</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Xác minh</translation>
    </message>
    <message>
        <source>Send reset code</source>
        <translation>Gửi mã đặt lại</translation>
    </message>
    <message>
        <source>Update password</source>
        <translation>Cập nhật mật khẩu</translation>
    </message>
    <message>
        <source>Meet your people, your way</source>
        <translation>Gặp hội bạn, theo cách của bạn</translation>
    </message>
    <message>
        <source>Good times start with a plan.</source>
        <translation>Cuộc vui bắt đầu từ một kế hoạch.</translation>
    </message>
    <message>
        <source>Enter the six-digit code sent to your email.</source>
        <translation>Nhập mã gồm 6 chữ số đã gửi đến email của bạn.</translation>
    </message>
    <message>
        <source>Plan moments that bring people together.</source>
        <translation>Lên kế hoạch cho những khoảnh khắc gắn kết mọi người.</translation>
    </message>
    <message>
        <source>Full name</source>
        <translation>Họ và tên</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>Invalid email format</source>
        <translation>Email không đúng định dạng</translation>
    </message>
    <message>
        <source>Verification code</source>
        <translation>Mã xác minh</translation>
    </message>
    <message>
        <source>New password</source>
        <translation>Mật khẩu mới</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mật khẩu</translation>
    </message>
    <message>
        <source>Incorrect email or password</source>
        <translation>Email hoặc mật khẩu không đúng</translation>
    </message>
    <message>
        <source>Invalid password</source>
        <translation>Mật khẩu không hợp lệ</translation>
    </message>
    <message>
        <source>Use at least 8 characters.</source>
        <translation>Dùng ít nhất 8 ký tự.</translation>
    </message>
    <message>
        <source>Finish signing in in your browser.</source>
        <translation>Hoàn tất đăng nhập trên trình duyệt của bạn.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Hủy</translation>
    </message>
    <message>
        <source>Continue with Google</source>
        <translation>Tiếp tục với Google</translation>
    </message>
    <message>
        <source>Sign in with Apple</source>
        <translation>Đăng nhập bằng Apple</translation>
    </message>
    <message>
        <source>New here?</source>
        <translation>Chưa có tài khoản?</translation>
    </message>
    <message>
        <source>Resend code</source>
        <translation>Gửi lại mã</translation>
    </message>
    <message>
        <source>Back to Sign In</source>
        <translation>Quay lại đăng nhập</translation>
    </message>
    <message>
        <source>Already have a code? Verify email</source>
        <translation>Đã có mã? Xác minh email</translation>
    </message>
    <message>
        <source>you@example.com</source>
        <translation>ban@example.com</translation>
    </message>
</context>
<context>
    <name>AvatarView</name>
    <message>
        <source>Profile</source>
        <translation>Hồ sơ</translation>
    </message>
</context>
<context>
    <name>BalancesView</name>
    <message>
        <source>Balances</source>
        <translation>Số dư</translation>
    </message>
    <message>
        <source>No bills yet: nobody owes anything.</source>
        <translation>Chưa có hóa đơn nào: không ai nợ ai.</translation>
    </message>
    <message>
        <source>The server&apos;s balances differ from the bills this app has. Refresh to load them again.</source>
        <translation>Số dư của máy chủ khác với các hóa đơn ứng dụng đang có. Hãy làm mới để tải lại.</translation>
    </message>
    <message>
        <source>is owed %1</source>
        <translation>được nợ %1</translation>
    </message>
    <message>
        <source>owes %1</source>
        <translation>nợ %1</translation>
    </message>
    <message>
        <source>settled</source>
        <translation>đã xong</translation>
    </message>
    <message>
        <source>To settle up</source>
        <translation>Để thanh toán hết</translation>
    </message>
    <message>
        <source>%1 pays %2 %3</source>
        <translation>%1 trả %2 %3</translation>
    </message>
    <message>
        <source>Pay by VietQR</source>
        <translation>Trả bằng VietQR</translation>
    </message>
    <message>
        <source>Pay %1 to %2 by VietQR</source>
        <translation>Trả %1 cho %2 bằng VietQR</translation>
    </message>
    <message>
        <source>Mark it paid</source>
        <translation>Đánh dấu đã trả</translation>
    </message>
    <message>
        <source>Once the transfer has gone through, mark it paid.</source>
        <translation>Khi chuyển khoản xong, hãy đánh dấu đã trả.</translation>
    </message>
    <message>
        <source>Mark %1 to %2 paid</source>
        <translation>Đánh dấu đã trả %1 cho %2</translation>
    </message>
    <message>
        <source>Payments</source>
        <translation>Các khoản thanh toán</translation>
    </message>
    <message>
        <source>%1 paid %2 %3</source>
        <translation>%1 đã trả %2 %3</translation>
    </message>
    <message>
        <source>confirmed</source>
        <translation>đã xác nhận</translation>
    </message>
    <message>
        <source>undone</source>
        <translation>đã hủy</translation>
    </message>
    <message>
        <source>waiting for confirmation</source>
        <translation>đang chờ xác nhận</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Xác nhận</translation>
    </message>
    <message>
        <source>Confirm the payment from %1</source>
        <translation>Xác nhận khoản thanh toán của %1</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Hủy</translation>
    </message>
    <message>
        <source>Undo the payment from %1</source>
        <translation>Hủy khoản thanh toán của %1</translation>
    </message>
</context>
<context>
    <name>BankAccountView</name>
    <message>
        <source>Bank account</source>
        <translation>Tài khoản ngân hàng</translation>
    </message>
    <message>
        <source>Squad members who owe you a share can pay it with a VietQR code for this account. Only members of your squads see it.</source>
        <translation>Thành viên nhóm còn nợ bạn có thể trả bằng mã VietQR của tài khoản này. Chỉ thành viên các nhóm của bạn mới thấy nó.</translation>
    </message>
    <message>
        <source>Bank</source>
        <translation>Ngân hàng</translation>
    </message>
    <message>
        <source>Choose your bank</source>
        <translation>Chọn ngân hàng</translation>
    </message>
    <message>
        <source>Account number</source>
        <translation>Số tài khoản</translation>
    </message>
    <message>
        <source>An account number has 6 to 19 digits.</source>
        <translation>Số tài khoản gồm 6 đến 19 chữ số.</translation>
    </message>
    <message>
        <source>Account name</source>
        <translation>Tên tài khoản</translation>
    </message>
    <message>
        <source>Shown as %1</source>
        <translation>Hiển thị là %1</translation>
    </message>
    <message>
        <source>Save bank account</source>
        <translation>Lưu tài khoản ngân hàng</translation>
    </message>
    <message>
        <source>Remove bank account</source>
        <translation>Xóa tài khoản ngân hàng</translation>
    </message>
</context>
<context>
    <name>BillComposer</name>
    <message>
        <source>Split a bill</source>
        <translation>Chia hóa đơn</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Hủy</translation>
    </message>
    <message>
        <source>Bill</source>
        <translation>Hóa đơn</translation>
    </message>
    <message>
        <source>Bill title</source>
        <translation>Tên hóa đơn</translation>
    </message>
    <message>
        <source>Total amount</source>
        <translation>Tổng số tiền</translation>
    </message>
    <message>
        <source>Currency</source>
        <translation>Tiền tệ</translation>
    </message>
    <message>
        <source>Paid by</source>
        <translation>Người trả</translation>
    </message>
    <message>
        <source>Bank account for VietQR saved</source>
        <translation>Đã lưu tài khoản ngân hàng cho VietQR</translation>
    </message>
    <message>
        <source>Add a bank account for VietQR</source>
        <translation>Thêm tài khoản ngân hàng cho VietQR</translation>
    </message>
    <message>
        <source>Split equally between</source>
        <translation>Chia đều cho</translation>
    </message>
    <message>
        <source>Each share</source>
        <translation>Mỗi phần</translation>
    </message>
    <message>
        <source>Share bill</source>
        <translation>Chia sẻ hóa đơn</translation>
    </message>
</context>
<context>
    <name>CalendarFeedRow</name>
    <message>
        <source>Calendar feed</source>
        <translation>Nguồn lịch</translation>
    </message>
    <message>
        <source>Calendar applications that subscribe to this link show the meets you organise or accepted. Anyone with the link can see them.</source>
        <translation>Ứng dụng lịch đăng ký liên kết này sẽ hiện các buổi hẹn bạn tổ chức hoặc đã nhận lời. Ai có liên kết cũng xem được các buổi hẹn đó.</translation>
    </message>
    <message>
        <source>Copy link</source>
        <translation>Sao chép liên kết</translation>
    </message>
    <message>
        <source>Create and copy link</source>
        <translation>Tạo và sao chép liên kết</translation>
    </message>
    <message>
        <source>Revoke</source>
        <translation>Thu hồi</translation>
    </message>
    <message>
        <source>Copied to clipboard</source>
        <translation>Đã sao chép vào bộ nhớ tạm</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>rondevo: unknown option “%1”. See “rondevo --help”.</source>
        <translation>rondevo: không có tùy chọn “%1”. Xem “rondevo --help”.</translation>
    </message>
    <message>
        <source>Rondevo %1</source>
        <translation>Rondevo %1</translation>
    </message>
    <message>
        <source>Usage: rondevo [options] [address]
Plan meet-ups with your squads.

Options:
  -h, --help     Show this help and exit.
  -v, --version  Show the version and exit.

Arguments:
  address        A sign-in address (com.tessiva.rondevo://…) as the browser
                 hands it over, or an invitation link to a squad
                 (com.tessiva.rondevo://invite/…); a running window takes it.
</source>
        <translation>Cách dùng: rondevo [tùy chọn] [địa chỉ]
Lên kế hoạch gặp mặt cùng các nhóm của bạn.

Tùy chọn:
  -h, --help     Hiện trợ giúp này rồi thoát.
  -v, --version  Hiện phiên bản rồi thoát.

Đối số:
  địa chỉ        Địa chỉ đăng nhập (com.tessiva.rondevo://…) do trình duyệt
                 chuyển đến, hoặc liên kết mời vào nhóm
                 (com.tessiva.rondevo://invite/…); cửa sổ đang chạy sẽ nhận nó.
</translation>
    </message>
</context>
<context>
    <name>CreateMeetingView</name>
    <message>
        <source>Create a meet</source>
        <translation>Tạo buổi hẹn</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Hủy</translation>
    </message>
    <message>
        <source>The plan</source>
        <translation>Kế hoạch</translation>
    </message>
    <message>
        <source>Meeting title</source>
        <translation>Tên buổi hẹn</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Mô tả</translation>
    </message>
    <message>
        <source>Emoji</source>
        <translation>Emoji</translation>
    </message>
    <message>
        <source>When</source>
        <translation>Thời gian</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Giờ</translation>
    </message>
    <message>
        <source>Hour</source>
        <translation>Giờ</translation>
    </message>
    <message>
        <source>Minute</source>
        <translation>Phút</translation>
    </message>
    <message>
        <source>Meeting times use Vietnam time (UTC+7).</source>
        <translation>Giờ hẹn tính theo giờ Việt Nam (UTC+7).</translation>
    </message>
    <message>
        <source>Visibility</source>
        <translation>Chế độ hiển thị</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Riêng tư</translation>
    </message>
    <message>
        <source>Public</source>
        <translation>Công khai</translation>
    </message>
    <message>
        <source>Venue</source>
        <translation>Địa điểm</translation>
    </message>
    <message>
        <source>Choose on map</source>
        <translation>Chọn trên bản đồ</translation>
    </message>
    <message>
        <source>Venue name</source>
        <translation>Tên địa điểm</translation>
    </message>
    <message>
        <source>Venue address</source>
        <translation>Địa chỉ</translation>
    </message>
    <message>
        <source>Capacity: </source>
        <translation>Sức chứa: </translation>
    </message>
    <message>
        <source>Create meeting</source>
        <translation>Tạo buổi hẹn</translation>
    </message>
    <message>
        <source>Edit the meet</source>
        <translation>Sửa buổi hẹn</translation>
    </message>
    <message>
        <source>Save changes</source>
        <translation>Lưu thay đổi</translation>
    </message>
</context>
<context>
    <name>CreateSquadView</name>
    <message>
        <source>Create squad</source>
        <translation>Tạo nhóm</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Hủy</translation>
    </message>
    <message>
        <source>Your squad</source>
        <translation>Nhóm của bạn</translation>
    </message>
    <message>
        <source>Squad name</source>
        <translation>Tên nhóm</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Mô tả</translation>
    </message>
    <message>
        <source>Emoji</source>
        <translation>Emoji</translation>
    </message>
</context>
<context>
    <name>HomeView</name>
    <message>
        <source>Notifications</source>
        <translation>Thông báo</translation>
    </message>
    <message>
        <source>Unread notifications</source>
        <translation>Có thông báo chưa đọc</translation>
    </message>
    <message>
        <source>Hello, </source>
        <translation>Xin chào, </translation>
    </message>
    <message>
        <source>friend</source>
        <translation>bạn</translation>
    </message>
    <message>
        <source>Good times start with a plan.</source>
        <translation>Cuộc vui bắt đầu từ một kế hoạch.</translation>
    </message>
    <message>
        <source>Explore</source>
        <translation>Khám phá</translation>
    </message>
    <message>
        <source>Public events</source>
        <translation>Sự kiện công khai</translation>
    </message>
    <message>
        <source>Upcoming meets</source>
        <translation>Buổi hẹn sắp tới</translation>
    </message>
    <message>
        <source>Your next memory awaits</source>
        <translation>Kỷ niệm mới đang chờ bạn</translation>
    </message>
    <message>
        <source>Create a meet and invite your people.</source>
        <translation>Tạo buổi hẹn và rủ hội bạn tham gia.</translation>
    </message>
    <message>
        <source>Places &amp; map</source>
        <translation>Địa điểm &amp; bản đồ</translation>
    </message>
    <message>
        <source>Create a meet</source>
        <translation>Tạo buổi hẹn</translation>
    </message>
    <message>
        <source>See all upcoming meets</source>
        <translation>Xem mọi buổi hẹn sắp tới</translation>
    </message>
</context>
<context>
    <name>LiveSharingStrip</name>
    <message>
        <source>Live location sharing</source>
        <translation>Đang chia sẻ vị trí trực tiếp</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Dừng</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Sign out of Rondevo?</source>
        <translation>Đăng xuất khỏi Rondevo?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Hủy</translation>
    </message>
    <message>
        <source>Sign Out</source>
        <translation>Đăng xuất</translation>
    </message>
</context>
<context>
    <name>MainTabs</name>
    <message>
        <source>Home</source>
        <translation>Trang chủ</translation>
    </message>
    <message>
        <source>Meets</source>
        <translation>Buổi hẹn</translation>
    </message>
    <message>
        <source>Squads</source>
        <translation>Nhóm</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Hồ sơ</translation>
    </message>
</context>
<context>
    <name>MapSurface</name>
    <message>
        <source>Map</source>
        <translation>Bản đồ</translation>
    </message>
    <message>
        <source>North is up</source>
        <translation>Hướng bắc ở trên</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Phóng to</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Thu nhỏ</translation>
    </message>
</context>
<context>
    <name>MeetingDetailView</name>
    <message>
        <source>Meet details</source>
        <translation>Chi tiết buổi hẹn</translation>
    </message>
    <message>
        <source>Meeting unavailable</source>
        <translation>Buổi hẹn không khả dụng</translation>
    </message>
    <message>
        <source>Refresh to load the latest data.</source>
        <translation>Làm mới để tải dữ liệu mới nhất.</translation>
    </message>
    <message>
        <source>Join event</source>
        <translation>Tham gia sự kiện</translation>
    </message>
    <message>
        <source>Your invitation</source>
        <translation>Lời mời dành cho bạn</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Đồng ý</translation>
    </message>
    <message>
        <source>Decline</source>
        <translation>Từ chối</translation>
    </message>
    <message>
        <source>Together</source>
        <translation>Cùng nhau</translation>
    </message>
    <message>
        <source>Share the plan</source>
        <translation>Chia sẻ kế hoạch</translation>
    </message>
    <message>
        <source>Copied to clipboard</source>
        <translation>Đã sao chép vào bộ nhớ tạm</translation>
    </message>
    <message>
        <source>Members (</source>
        <translation>Thành viên (</translation>
    </message>
    <message>
        <source>Meeting map &amp; location</source>
        <translation>Bản đồ &amp; vị trí buổi hẹn</translation>
    </message>
    <message>
        <source>Choose a place · Poll</source>
        <translation>Chọn địa điểm · Bình chọn</translation>
    </message>
    <message>
        <source>Your time: %1</source>
        <translation>Giờ của bạn: %1</translation>
    </message>
    <message>
        <source>Organised by %1</source>
        <translation>Người tổ chức: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n seat(s) left</source>
        <translation>
            <numerusform>Còn %n chỗ</numerusform>
        </translation>
    </message>
    <message>
        <source>Full: no seats left</source>
        <translation>Đã đủ: hết chỗ</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Sửa</translation>
    </message>
    <message>
        <source>Edit the meet</source>
        <translation>Sửa buổi hẹn</translation>
    </message>
    <message>
        <source>Can&apos;t go after all</source>
        <translation>Rốt cuộc không đi được</translation>
    </message>
    <message>
        <source>I&apos;ll come after all</source>
        <translation>Rốt cuộc tôi sẽ đến</translation>
    </message>
    <message>
        <source>Leave event</source>
        <translation>Rời sự kiện</translation>
    </message>
    <message>
        <source>Cancel meet</source>
        <translation>Hủy buổi hẹn</translation>
    </message>
    <message>
        <source>Cancel this meet?</source>
        <translation>Hủy buổi hẹn này?</translation>
    </message>
    <message>
        <source>Everyone invited is told that it will not take place. This cannot be undone.</source>
        <translation>Mọi người được mời sẽ được báo rằng buổi hẹn không diễn ra. Không thể hoàn tác.</translation>
    </message>
    <message>
        <source>Keep it</source>
        <translation>Giữ lại</translation>
    </message>
</context>
<context>
    <name>MeetingMapView</name>
    <message>
        <source>Meeting map</source>
        <translation>Bản đồ buổi hẹn</translation>
    </message>
    <message>
        <source>Not sharing</source>
        <translation>Không chia sẻ</translation>
    </message>
    <message>
        <source>Location shared</source>
        <translation>Đã chia sẻ vị trí</translation>
    </message>
    <message>
        <source>Arrived</source>
        <translation>Đã đến</translation>
    </message>
    <message>
        <source>Nearby</source>
        <translation>Ở gần</translation>
    </message>
    <message>
        <source>On the way</source>
        <translation>Đang trên đường</translation>
    </message>
    <message>
        <source>Live · near destination</source>
        <translation>Trực tiếp · gần điểm hẹn</translation>
    </message>
    <message>
        <source>Live · on the way</source>
        <translation>Trực tiếp · đang trên đường</translation>
    </message>
    <message>
        <source>Group midpoint</source>
        <translation>Điểm giữa nhóm</translation>
    </message>
    <message>
        <source>Showing %1 of %2 places in this area.</source>
        <translation>Đang hiện %1 trên %2 địa điểm trong khu vực này.</translation>
    </message>
    <message>
        <source>%1 places in this area</source>
        <translation>%1 địa điểm trong khu vực này</translation>
    </message>
    <message>
        <source>Your location</source>
        <translation>Vị trí của bạn</translation>
    </message>
    <message>
        <source>Show group midpoint</source>
        <translation>Hiện điểm giữa của nhóm</translation>
    </message>
    <message>
        <source>Sharing sends your current position to meeting members. Tap again to update it.</source>
        <translation>Chia sẻ sẽ gửi vị trí hiện tại của bạn cho các thành viên buổi hẹn. Nhấn lần nữa để cập nhật.</translation>
    </message>
    <message>
        <source>Update shared location</source>
        <translation>Cập nhật vị trí đã chia sẻ</translation>
    </message>
    <message>
        <source>Share my current location</source>
        <translation>Chia sẻ vị trí hiện tại của tôi</translation>
    </message>
    <message>
        <source>Stop sharing</source>
        <translation>Ngừng chia sẻ</translation>
    </message>
    <message>
        <source>Stop live sharing</source>
        <translation>Ngừng chia sẻ trực tiếp</translation>
    </message>
    <message>
        <source>Start live sharing</source>
        <translation>Bắt đầu chia sẻ trực tiếp</translation>
    </message>
    <message>
        <source>Live sharing checks every 10 seconds while the app is active.</source>
        <translation>Chia sẻ trực tiếp cập nhật mỗi 10 giây khi ứng dụng đang mở.</translation>
    </message>
    <message>
        <source>Member positions</source>
        <translation>Vị trí thành viên</translation>
    </message>
    <message>
        <source>Updated %1</source>
        <translation>Cập nhật lúc %1</translation>
    </message>
    <message>
        <source>Meeting place</source>
        <translation>Địa điểm hẹn</translation>
    </message>
    <message>
        <source>Places near midpoint</source>
        <translation>Địa điểm gần điểm giữa</translation>
    </message>
    <message numerus="yes">
        <source>About %n min away (estimate)</source>
        <translation>
            <numerusform>Khoảng %n phút nữa (ước tính)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MeetingPlacePickerView</name>
    <message>
        <source>Choose on map</source>
        <translation>Chọn trên bản đồ</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Hủy</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Xong</translation>
    </message>
    <message>
        <source>Search by name, category, or address</source>
        <translation>Tìm theo tên, loại hoặc địa chỉ</translation>
    </message>
    <message>
        <source>Clear search</source>
        <translation>Xóa tìm kiếm</translation>
    </message>
    <message>
        <source>Search the catalogue or move and zoom the map to explore more places.</source>
        <translation>Tìm trong danh mục hoặc di chuyển, phóng to bản đồ để xem thêm địa điểm.</translation>
    </message>
</context>
<context>
    <name>MeetingRow</name>
    <message numerus="yes">
        <source>%n member(s)</source>
        <translation>
            <numerusform>%n thành viên</numerusform>
        </translation>
    </message>
    <message>
        <source>Your time: %1</source>
        <translation>Giờ của bạn: %1</translation>
    </message>
</context>
<context>
    <name>MeetingsView</name>
    <message>
        <source>My meets</source>
        <translation>Buổi hẹn của tôi</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Tất cả</translation>
    </message>
    <message>
        <source>Planning</source>
        <translation>Đang bàn</translation>
    </message>
    <message>
        <source>Confirmed</source>
        <translation>Đã chốt</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Đã xong</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Trạng thái</translation>
    </message>
    <message>
        <source>No meetings yet</source>
        <translation>Chưa có buổi hẹn nào</translation>
    </message>
    <message>
        <source>Create a meet or join a public event.</source>
        <translation>Tạo buổi hẹn hoặc tham gia một sự kiện công khai.</translation>
    </message>
    <message>
        <source>Create meeting</source>
        <translation>Tạo buổi hẹn</translation>
    </message>
    <message>
        <source>Upcoming meets</source>
        <translation>Buổi hẹn sắp tới</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Đã hủy</translation>
    </message>
</context>
<context>
    <name>MemberPicker</name>
    <message>
        <source>Invite members</source>
        <translation>Mời thành viên</translation>
    </message>
    <message>
        <source>Find by exact email</source>
        <translation>Tìm theo đúng địa chỉ email</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Tìm</translation>
    </message>
</context>
<context>
    <name>MessageRow</name>
    <message>
        <source>Paid by </source>
        <translation>Người trả: </translation>
    </message>
    <message>
        <source>Paid</source>
        <translation>Đã trả</translation>
    </message>
    <message>
        <source>Not paid yet</source>
        <translation>Chưa trả</translation>
    </message>
    <message>
        <source>Mark my share paid</source>
        <translation>Đánh dấu phần của tôi đã trả</translation>
    </message>
    <message>
        <source>Pay by VietQR</source>
        <translation>Trả bằng VietQR</translation>
    </message>
    <message>
        <source>Photo</source>
        <translation>Ảnh</translation>
    </message>
    <message>
        <source>Image unavailable</source>
        <translation>Không tải được ảnh</translation>
    </message>
    <message>
        <source>React to message</source>
        <translation>Bày tỏ cảm xúc</translation>
    </message>
    <message>
        <source>edited</source>
        <translation>đã sửa</translation>
    </message>
    <message>
        <source>Message actions</source>
        <translation>Thao tác với tin nhắn</translation>
    </message>
    <message>
        <source>Reply</source>
        <translation>Trả lời</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Sửa</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Xóa</translation>
    </message>
    <message>
        <source>Reply to %1: %2</source>
        <translation>Trả lời %1: %2</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>A location request is already running.</source>
        <translation>Đang có một yêu cầu vị trí khác.</translation>
    </message>
    <message>
        <source>Allow location access in your system settings.</source>
        <translation>Hãy cho phép truy cập vị trí trong cài đặt hệ thống.</translation>
    </message>
    <message>
        <source>Location permission was denied.</source>
        <translation>Quyền truy cập vị trí đã bị từ chối.</translation>
    </message>
    <message>
        <source>Location timed out. Try again.</source>
        <translation>Hết thời gian lấy vị trí. Hãy thử lại.</translation>
    </message>
    <message>
        <source>Location is not available on this computer.</source>
        <translation>Máy tính này không có dịch vụ vị trí.</translation>
    </message>
    <message>
        <source>A confirmed meeting place is required for live sharing.</source>
        <translation>Cần có địa điểm hẹn đã chốt để chia sẻ trực tiếp.</translation>
    </message>
    <message>
        <source>Only members who accepted this meeting can share their location.</source>
        <translation>Chỉ thành viên đã nhận lời buổi hẹn mới có thể chia sẻ vị trí.</translation>
    </message>
    <message>
        <source>No address found. Try a more specific address.</source>
        <translation>Không tìm thấy địa chỉ. Hãy nhập địa chỉ cụ thể hơn.</translation>
    </message>
    <message>
        <source>Unable to read this image.</source>
        <translation>Không đọc được ảnh này.</translation>
    </message>
    <message>
        <source>Unable to encode this image.</source>
        <translation>Không mã hoá được ảnh này.</translation>
    </message>
    <message>
        <source>Allow notifications in your system settings to receive reminders.</source>
        <translation>Hãy cho phép thông báo trong cài đặt hệ thống để nhận lời nhắc.</translation>
    </message>
    <message>
        <source>The server returned an unexpected response.</source>
        <translation>Máy chủ trả về phản hồi không như mong đợi.</translation>
    </message>
    <message>
        <source>The server&apos;s reply is too large.</source>
        <translation>Phản hồi của máy chủ quá lớn.</translation>
    </message>
    <message>
        <source>The request timed out.</source>
        <translation>Yêu cầu đã hết thời gian chờ.</translation>
    </message>
    <message>
        <source>Please sign in again.</source>
        <translation>Vui lòng đăng nhập lại.</translation>
    </message>
    <message>
        <source>Invalid API URL</source>
        <translation>Địa chỉ API không hợp lệ</translation>
    </message>
    <message>
        <source>Invalid request header</source>
        <translation>Tiêu đề yêu cầu không hợp lệ</translation>
    </message>
    <message>
        <source>Invalid server response</source>
        <translation>Phản hồi của máy chủ không hợp lệ</translation>
    </message>
    <message>
        <source>The network session is gone.</source>
        <translation>Phiên kết nối mạng không còn nữa.</translation>
    </message>
    <message>
        <source>The server redirected the request to another address. It was not followed.</source>
        <translation>Máy chủ chuyển hướng yêu cầu sang địa chỉ khác. Ứng dụng đã không đi theo.</translation>
    </message>
    <message>
        <source>The server redirected the request too many times.</source>
        <translation>Máy chủ chuyển hướng yêu cầu quá nhiều lần.</translation>
    </message>
    <message>
        <source>Request failed (%1)</source>
        <translation>Yêu cầu không thành công (%1)</translation>
    </message>
    <message>
        <source>The server refused the connection.</source>
        <translation>Máy chủ từ chối kết nối.</translation>
    </message>
    <message>
        <source>The server closed the connection.</source>
        <translation>Máy chủ đã đóng kết nối.</translation>
    </message>
    <message>
        <source>The server&apos;s address could not be found.</source>
        <translation>Không tìm thấy địa chỉ máy chủ.</translation>
    </message>
    <message>
        <source>A secure connection to the server could not be made.</source>
        <translation>Không thể tạo kết nối bảo mật tới máy chủ.</translation>
    </message>
    <message>
        <source>The network is not available.</source>
        <translation>Mạng hiện không khả dụng.</translation>
    </message>
    <message>
        <source>The proxy could not be reached.</source>
        <translation>Không kết nối được tới máy chủ proxy.</translation>
    </message>
    <message>
        <source>The server could not be reached.</source>
        <translation>Không kết nối được tới máy chủ.</translation>
    </message>
    <message>
        <source>No certificate authority found in %1</source>
        <translation>Không tìm thấy chứng chỉ gốc nào trong %1</translation>
    </message>
    <message>
        <source>Configure RONDEVO_API_URL before running this build.</source>
        <translation>Hãy đặt RONDEVO_API_URL trước khi chạy bản dựng này.</translation>
    </message>
    <message>
        <source>Sign in with Apple is not available on this computer.</source>
        <translation>Máy tính này không hỗ trợ đăng nhập bằng Apple.</translation>
    </message>
    <message>
        <source>Unable to open secure sign-in.</source>
        <translation>Không mở được trang đăng nhập bảo mật.</translation>
    </message>
    <message>
        <source>The sign-in was cancelled.</source>
        <translation>Đã hủy đăng nhập.</translation>
    </message>
    <message>
        <source>Unable to create a secure sign-in request.</source>
        <translation>Không tạo được yêu cầu đăng nhập bảo mật.</translation>
    </message>
    <message>
        <source>Sign-in did not return a result.</source>
        <translation>Đăng nhập không trả về kết quả.</translation>
    </message>
    <message>
        <source>Invalid sign-in callback.</source>
        <translation>Phản hồi đăng nhập không hợp lệ.</translation>
    </message>
    <message>
        <source>Sign-in is already in progress.</source>
        <translation>Đang đăng nhập, vui lòng chờ.</translation>
    </message>
    <message>
        <source>Apple did not return a valid identity.</source>
        <translation>Apple không trả về danh tính hợp lệ.</translation>
    </message>
    <message>
        <source>Unable to load places. Pull to refresh to retry.</source>
        <translation>Không tải được danh sách địa điểm. Kéo xuống để thử lại.</translation>
    </message>
    <message>
        <source>Your meeting starts in 30 minutes.</source>
        <translation>Buổi gặp của bạn bắt đầu sau 30 phút nữa.</translation>
    </message>
    <message>
        <source>Unable to access secure session storage (%1).</source>
        <translation>Không truy cập được kho lưu phiên bảo mật (%1).</translation>
    </message>
</context>
<context>
    <name>MonthGrid</name>
    <message>
        <source>Previous month</source>
        <translation>Tháng trước</translation>
    </message>
    <message>
        <source>Next month</source>
        <translation>Tháng sau</translation>
    </message>
</context>
<context>
    <name>NotificationsView</name>
    <message>
        <source>Notifications</source>
        <translation>Thông báo</translation>
    </message>
    <message>
        <source>Read all</source>
        <translation>Đọc hết</translation>
    </message>
    <message>
        <source>You&apos;re all caught up</source>
        <translation>Bạn đã xem hết thông báo</translation>
    </message>
    <message>
        <source>Invites, votes and reminders appear here.</source>
        <translation>Lời mời, bình chọn và lời nhắc sẽ hiện ở đây.</translation>
    </message>
    <message>
        <source>Unread</source>
        <translation>Chưa đọc</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Đánh dấu đã đọc</translation>
    </message>
</context>
<context>
    <name>PlaceCard</name>
    <message>
        <source>Directions</source>
        <translation>Chỉ đường</translation>
    </message>
</context>
<context>
    <name>PlaceChoiceRow</name>
    <message>
        <source>Selected</source>
        <translation>Đã chọn</translation>
    </message>
    <message>
        <source>Not selected</source>
        <translation>Chưa chọn</translation>
    </message>
</context>
<context>
    <name>PlacesMapView</name>
    <message>
        <source>Places &amp; map</source>
        <translation>Địa điểm &amp; bản đồ</translation>
    </message>
    <message>
        <source>My location</source>
        <translation>Vị trí của tôi</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Tìm kiếm</translation>
    </message>
    <message>
        <source>Group midpoint</source>
        <translation>Điểm giữa nhóm</translation>
    </message>
    <message>
        <source>Move the map or search for a place or city.</source>
        <translation>Di chuyển bản đồ hoặc tìm một địa điểm hay thành phố.</translation>
    </message>
    <message>
        <source>Places near group midpoint</source>
        <translation>Địa điểm gần điểm giữa nhóm</translation>
    </message>
</context>
<context>
    <name>PollView</name>
    <message>
        <source>Place poll</source>
        <translation>Bình chọn địa điểm</translation>
    </message>
    <message>
        <source>Winning place: %1</source>
        <translation>Địa điểm được chọn: %1</translation>
    </message>
    <message>
        <source>Selected</source>
        <translation>Đã chọn</translation>
    </message>
    <message>
        <source>Not selected</source>
        <translation>Chưa chọn</translation>
    </message>
    <message>
        <source>Suggest places</source>
        <translation>Gợi ý địa điểm</translation>
    </message>
    <message>
        <source>Choose on map</source>
        <translation>Chọn trên bản đồ</translation>
    </message>
    <message>
        <source>Search by name, category, or address</source>
        <translation>Tìm theo tên, loại hoặc địa chỉ</translation>
    </message>
    <message>
        <source>Only the organizer or accepted members can suggest places.</source>
        <translation>Chỉ người tổ chức hoặc thành viên đã nhận lời mới có thể gợi ý địa điểm.</translation>
    </message>
    <message>
        <source>Load more</source>
        <translation>Xem thêm</translation>
    </message>
    <message>
        <source>Add to poll</source>
        <translation>Thêm vào bình chọn</translation>
    </message>
    <message>
        <source>Voted: %1</source>
        <translation>Đã bình chọn: %1</translation>
    </message>
</context>
<context>
    <name>ProfileView</name>
    <message>
        <source>Profile</source>
        <translation>Hồ sơ</translation>
    </message>
    <message>
        <source>Choose a photo</source>
        <translation>Chọn ảnh</translation>
    </message>
    <message>
        <source>Images (*.jpg *.jpeg *.png *.webp *.heic *.gif *.bmp *.tif *.tiff)</source>
        <translation>Ảnh (*.jpg *.jpeg *.png *.webp *.heic *.gif *.bmp *.tif *.tiff)</translation>
    </message>
    <message>
        <source>Change photo</source>
        <translation>Đổi ảnh</translation>
    </message>
    <message>
        <source>My profile</source>
        <translation>Hồ sơ của tôi</translation>
    </message>
    <message>
        <source>Click the avatar to change photo</source>
        <translation>Bấm vào ảnh đại diện để đổi ảnh</translation>
    </message>
    <message>
        <source>Loading profile…</source>
        <translation>Đang tải hồ sơ…</translation>
    </message>
    <message>
        <source>Profile unavailable</source>
        <translation>Không tải được hồ sơ</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Thử lại</translation>
    </message>
    <message>
        <source>Personal information</source>
        <translation>Thông tin cá nhân</translation>
    </message>
    <message>
        <source>Full name</source>
        <translation>Họ và tên</translation>
    </message>
    <message>
        <source>Save name</source>
        <translation>Lưu tên</translation>
    </message>
    <message>
        <source>Home location</source>
        <translation>Vị trí nhà</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Địa chỉ</translation>
    </message>
    <message>
        <source>Find address</source>
        <translation>Tìm địa chỉ</translation>
    </message>
    <message>
        <source>Latitude</source>
        <translation>Vĩ độ</translation>
    </message>
    <message>
        <source>Longitude</source>
        <translation>Kinh độ</translation>
    </message>
    <message>
        <source>Use current location</source>
        <translation>Dùng vị trí hiện tại</translation>
    </message>
    <message>
        <source>Save location</source>
        <translation>Lưu vị trí</translation>
    </message>
    <message>
        <source>Privacy &amp; notifications</source>
        <translation>Quyền riêng tư &amp; thông báo</translation>
    </message>
    <message>
        <source>Share home location with friends</source>
        <translation>Chia sẻ vị trí nhà với bạn bè</translation>
    </message>
    <message>
        <source>Meeting invites</source>
        <translation>Lời mời hẹn</translation>
    </message>
    <message>
        <source>Poll reminders</source>
        <translation>Nhắc bình chọn</translation>
    </message>
    <message>
        <source>Private account</source>
        <translation>Tài khoản riêng tư</translation>
    </message>
    <message>
        <source>Save preferences</source>
        <translation>Lưu tuỳ chọn</translation>
    </message>
    <message>
        <source>Enable desktop meeting reminders</source>
        <translation>Bật nhắc hẹn trên máy tính</translation>
    </message>
    <message>
        <source>Disable desktop meeting reminders</source>
        <translation>Tắt nhắc hẹn trên máy tính</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Giao diện</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Chủ đề</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Theo hệ thống</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Sáng</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Tối</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Ngôn ngữ</translation>
    </message>
    <message>
        <source>Bank account for VietQR</source>
        <translation>Tài khoản ngân hàng cho VietQR</translation>
    </message>
    <message>
        <source>Sign Out</source>
        <translation>Đăng xuất</translation>
    </message>
    <message>
        <source>Desktop notifications</source>
        <translation>Thông báo trên máy tính</translation>
    </message>
    <message>
        <source>New messages</source>
        <translation>Tin nhắn mới</translation>
    </message>
    <message>
        <source>Invitations</source>
        <translation>Lời mời</translation>
    </message>
    <message>
        <source>Poll results</source>
        <translation>Kết quả bình chọn</translation>
    </message>
    <message>
        <source>Arrivals at the meeting place</source>
        <translation>Thành viên đến điểm hẹn</translation>
    </message>
    <message>
        <source>Meeting reminders</source>
        <translation>Nhắc lịch hẹn</translation>
    </message>
    <message>
        <source>Also show times in this computer&apos;s time zone</source>
        <translation>Hiện thêm giờ theo múi giờ của máy này</translation>
    </message>
</context>
<context>
    <name>PublicEventsView</name>
    <message>
        <source>Public events</source>
        <translation>Sự kiện công khai</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Tìm kiếm</translation>
    </message>
    <message>
        <source>No public events</source>
        <translation>Chưa có sự kiện công khai</translation>
    </message>
    <message>
        <source>Create a public meet to get everyone together.</source>
        <translation>Tạo buổi hẹn công khai để mọi người cùng tụ họp.</translation>
    </message>
</context>
<context>
    <name>RecordValue</name>
    <message>
        <source>Planning</source>
        <translation>Đang bàn</translation>
    </message>
    <message>
        <source>Confirmed</source>
        <translation>Đã chốt</translation>
    </message>
    <message>
        <source>Completed</source>
        <translation>Đã xong</translation>
    </message>
    <message>
        <source>Pending</source>
        <translation>Đang chờ</translation>
    </message>
    <message>
        <source>Accepted</source>
        <translation>Đã nhận lời</translation>
    </message>
    <message>
        <source>Declined</source>
        <translation>Đã từ chối</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>Riêng tư</translation>
    </message>
    <message>
        <source>Public</source>
        <translation>Công khai</translation>
    </message>
    <message>
        <source>Meeting Invite</source>
        <translation>Lời mời gặp mặt</translation>
    </message>
    <message>
        <source>Poll Closed</source>
        <translation>Bình chọn đã đóng</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Đã hủy</translation>
    </message>
    <message>
        <source>Meeting Updated</source>
        <translation>Buổi hẹn đã thay đổi</translation>
    </message>
    <message>
        <source>Everyone Arrived</source>
        <translation>Mọi người đã đến</translation>
    </message>
    <message>
        <source>Meeting Cancelled</source>
        <translation>Buổi hẹn đã bị hủy</translation>
    </message>
</context>
<context>
    <name>RefreshButton</name>
    <message>
        <source>Refresh</source>
        <translation>Làm mới</translation>
    </message>
</context>
<context>
    <name>RelativeAgeLabel</name>
    <message>
        <source>just now</source>
        <translation>vừa xong</translation>
    </message>
    <message>
        <source>in 1 minute</source>
        <translation>1 phút nữa</translation>
    </message>
    <message>
        <source>in %1 minutes</source>
        <translation>%1 phút nữa</translation>
    </message>
    <message>
        <source>1 minute ago</source>
        <translation>1 phút trước</translation>
    </message>
    <message>
        <source>%1 minutes ago</source>
        <translation>%1 phút trước</translation>
    </message>
    <message>
        <source>in 1 hour</source>
        <translation>1 giờ nữa</translation>
    </message>
    <message>
        <source>in %1 hours</source>
        <translation>%1 giờ nữa</translation>
    </message>
    <message>
        <source>1 hour ago</source>
        <translation>1 giờ trước</translation>
    </message>
    <message>
        <source>%1 hours ago</source>
        <translation>%1 giờ trước</translation>
    </message>
    <message>
        <source>in 1 day</source>
        <translation>1 ngày nữa</translation>
    </message>
    <message>
        <source>in %1 days</source>
        <translation>%1 ngày nữa</translation>
    </message>
    <message>
        <source>1 day ago</source>
        <translation>1 ngày trước</translation>
    </message>
    <message>
        <source>%1 days ago</source>
        <translation>%1 ngày trước</translation>
    </message>
    <message>
        <source>in 1 week</source>
        <translation>1 tuần nữa</translation>
    </message>
    <message>
        <source>in %1 weeks</source>
        <translation>%1 tuần nữa</translation>
    </message>
    <message>
        <source>1 week ago</source>
        <translation>1 tuần trước</translation>
    </message>
    <message>
        <source>%1 weeks ago</source>
        <translation>%1 tuần trước</translation>
    </message>
    <message>
        <source>in 1 month</source>
        <translation>1 tháng nữa</translation>
    </message>
    <message>
        <source>in %1 months</source>
        <translation>%1 tháng nữa</translation>
    </message>
    <message>
        <source>1 month ago</source>
        <translation>1 tháng trước</translation>
    </message>
    <message>
        <source>%1 months ago</source>
        <translation>%1 tháng trước</translation>
    </message>
    <message>
        <source>in 1 year</source>
        <translation>1 năm nữa</translation>
    </message>
    <message>
        <source>in %1 years</source>
        <translation>%1 năm nữa</translation>
    </message>
    <message>
        <source>1 year ago</source>
        <translation>1 năm trước</translation>
    </message>
    <message>
        <source>%1 years ago</source>
        <translation>%1 năm trước</translation>
    </message>
</context>
<context>
    <name>ScreenHeader</name>
    <message>
        <source>Back</source>
        <translation>Quay lại</translation>
    </message>
</context>
<context>
    <name>SettleUpView</name>
    <message>
        <source>Pay by VietQR</source>
        <translation>Trả bằng VietQR</translation>
    </message>
    <message>
        <source>Scan with your banking app to pay %1 to %2.</source>
        <translation>Quét bằng ứng dụng ngân hàng để trả %1 cho %2.</translation>
    </message>
    <message>
        <source>VietQR payment code</source>
        <translation>Mã thanh toán VietQR</translation>
    </message>
    <message>
        <source>Bank</source>
        <translation>Ngân hàng</translation>
    </message>
    <message>
        <source>Account number</source>
        <translation>Số tài khoản</translation>
    </message>
    <message>
        <source>Account name</source>
        <translation>Tên tài khoản</translation>
    </message>
    <message>
        <source>Once the transfer has gone through, mark your share paid.</source>
        <translation>Khi đã chuyển khoản xong, hãy đánh dấu phần của bạn đã trả.</translation>
    </message>
    <message>
        <source>Mark my share paid</source>
        <translation>Đánh dấu phần của tôi đã trả</translation>
    </message>
</context>
<context>
    <name>SquadDetailView</name>
    <message>
        <source>Squad members</source>
        <translation>Thành viên nhóm</translation>
    </message>
    <message>
        <source>Start the conversation</source>
        <translation>Bắt đầu trò chuyện</translation>
    </message>
    <message>
        <source>Share a message, a photo link or a bill.</source>
        <translation>Chia sẻ tin nhắn, liên kết ảnh hoặc hóa đơn.</translation>
    </message>
    <message>
        <source>Message attachments</source>
        <translation>Đính kèm tin nhắn</translation>
    </message>
    <message>
        <source>Split a bill</source>
        <translation>Chia hóa đơn</translation>
    </message>
    <message>
        <source>Send image link</source>
        <translation>Gửi liên kết ảnh</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Tin nhắn</translation>
    </message>
    <message>
        <source>Send message</source>
        <translation>Gửi tin nhắn</translation>
    </message>
    <message>
        <source>Enter a publicly accessible HTTPS image URL.</source>
        <translation>Nhập đường dẫn HTTPS công khai của ảnh.</translation>
    </message>
    <message>
        <source>https://…</source>
        <translation>https://…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Hủy</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Gửi</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Xong</translation>
    </message>
    <message>
        <source>Jump to newest, %1</source>
        <translation>Xuống tin mới nhất, %1</translation>
    </message>
    <message>
        <source>Jump to newest</source>
        <translation>Xuống tin mới nhất</translation>
    </message>
    <message>
        <source>Editing message</source>
        <translation>Đang sửa tin nhắn</translation>
    </message>
    <message>
        <source>Replying to %1</source>
        <translation>Đang trả lời %1</translation>
    </message>
    <message>
        <source>Cancel editing</source>
        <translation>Hủy sửa</translation>
    </message>
    <message>
        <source>Cancel reply</source>
        <translation>Hủy trả lời</translation>
    </message>
    <message>
        <source>Save changes</source>
        <translation>Lưu thay đổi</translation>
    </message>
    <message>
        <source>Delete message?</source>
        <translation>Xóa tin nhắn?</translation>
    </message>
    <message>
        <source>Everyone in the squad will see that a message was deleted.</source>
        <translation>Mọi người trong nhóm sẽ thấy một tin nhắn đã bị xóa.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Xóa</translation>
    </message>
    <message>
        <source>Manage</source>
        <translation>Quản lý</translation>
    </message>
    <message>
        <source>Manage squad members</source>
        <translation>Quản lý thành viên nhóm</translation>
    </message>
    <message>
        <source>Balances</source>
        <translation>Số dư</translation>
    </message>
</context>
<context>
    <name>SquadMembersView</name>
    <message>
        <source>Squad members</source>
        <translation>Thành viên nhóm</translation>
    </message>
    <message>
        <source>%1 (you)</source>
        <translation>%1 (bạn)</translation>
    </message>
    <message>
        <source>Creator</source>
        <translation>Người tạo</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Xóa</translation>
    </message>
    <message>
        <source>Remove %1 from the squad</source>
        <translation>Xóa %1 khỏi nhóm</translation>
    </message>
    <message>
        <source>Add a friend</source>
        <translation>Thêm một người bạn</translation>
    </message>
    <message>
        <source>All your friends are in this squad.</source>
        <translation>Tất cả bạn bè của bạn đều đã ở trong nhóm này.</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Thêm</translation>
    </message>
    <message>
        <source>Add %1 to the squad</source>
        <translation>Thêm %1 vào nhóm</translation>
    </message>
    <message>
        <source>Copy an invitation link</source>
        <translation>Sao chép liên kết mời</translation>
    </message>
    <message>
        <source>A friend who opens the link joins the squad after signing in or signing up. It works once, for 7 days.</source>
        <translation>Người bạn mở liên kết sẽ vào nhóm sau khi đăng nhập hoặc đăng ký. Liên kết dùng được một lần, trong 7 ngày.</translation>
    </message>
    <message>
        <source>Link copied. It works once, until %1.</source>
        <translation>Đã sao chép liên kết. Liên kết dùng được một lần, đến %1.</translation>
    </message>
    <message>
        <source>Leave squad</source>
        <translation>Rời nhóm</translation>
    </message>
    <message>
        <source>Leave this squad?</source>
        <translation>Rời nhóm này?</translation>
    </message>
    <message>
        <source>You will no longer see its conversation. The member who has been in it longest looks after it from now on.</source>
        <translation>Bạn sẽ không còn thấy cuộc trò chuyện của nhóm. Từ nay, thành viên ở trong nhóm lâu nhất sẽ quản lý nhóm.</translation>
    </message>
    <message>
        <source>You will no longer see its conversation.</source>
        <translation>Bạn sẽ không còn thấy cuộc trò chuyện của nhóm.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Hủy</translation>
    </message>
    <message>
        <source>Leave</source>
        <translation>Rời nhóm</translation>
    </message>
    <message>
        <source>Copied to clipboard</source>
        <translation>Đã sao chép vào bộ nhớ tạm</translation>
    </message>
</context>
<context>
    <name>SquadsView</name>
    <message>
        <source>Squads</source>
        <translation>Nhóm</translation>
    </message>
    <message>
        <source>Create squad</source>
        <translation>Tạo nhóm</translation>
    </message>
    <message>
        <source>Find your squad</source>
        <translation>Tập hợp nhóm của bạn</translation>
    </message>
    <message>
        <source>Create a group for your favorite people.</source>
        <translation>Tạo nhóm cho những người bạn quý nhất.</translation>
    </message>
    <message numerus="yes">
        <source>%n member(s)</source>
        <translation>
            <numerusform>%n thành viên</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>rondevo::AuthViewModel</name>
    <message>
        <source>Please enter a valid email address.</source>
        <translation>Vui lòng nhập địa chỉ email hợp lệ.</translation>
    </message>
    <message>
        <source>Password must contain 8 to 72 bytes</source>
        <translation>Mật khẩu phải dài từ 8 đến 72 byte</translation>
    </message>
    <message>
        <source>Account created, but verification email could not be sent. Please resend the code.</source>
        <translation>Đã tạo tài khoản nhưng chưa gửi được email xác minh. Vui lòng gửi lại mã.</translation>
    </message>
    <message>
        <source>Password updated. Sign in with your new password.</source>
        <translation>Đã cập nhật mật khẩu. Hãy đăng nhập bằng mật khẩu mới.</translation>
    </message>
    <message>
        <source>A new code has been sent.</source>
        <translation>Đã gửi mã mới.</translation>
    </message>
</context>
<context>
    <name>rondevo::BalancesViewModel</name>
    <message>
        <source>Balances</source>
        <translation>Số dư</translation>
    </message>
    <message>
        <source>Settle up</source>
        <translation>Thanh toán nhóm</translation>
    </message>
</context>
<context>
    <name>rondevo::BillComposerViewModel</name>
    <message>
        <source>Type the amount like %1.</source>
        <translation>Hãy nhập số tiền theo dạng %1.</translation>
    </message>
    <message>
        <source>%1 amounts are whole numbers, without decimals.</source>
        <translation>Số tiền %1 là số nguyên, không có phần thập phân.</translation>
    </message>
    <message>
        <source>%1 amounts have at most %2 decimals.</source>
        <translation>Số tiền %1 có tối đa %2 chữ số thập phân.</translation>
    </message>
</context>
<context>
    <name>rondevo::CreateMeetingViewModel</name>
    <message>
        <source>That time has passed. Choose a later time.</source>
        <translation>Thời điểm này đã qua. Hãy chọn một thời điểm sau đó.</translation>
    </message>
</context>
<context>
    <name>rondevo::DesktopNews</name>
    <message>
        <source>Open</source>
        <translation>Mở</translation>
    </message>
    <message>
        <source>%1 new messages in %2</source>
        <translation>%1 tin nhắn mới trong %2</translation>
    </message>
    <message>
        <source>%1 sent a photo</source>
        <translation>%1 đã gửi một ảnh</translation>
    </message>
    <message>
        <source>%1 added a bill</source>
        <translation>%1 đã thêm một hóa đơn</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Invitation: %1</source>
        <translation>Lời mời: %1</translation>
    </message>
    <message>
        <source>%1 invited you · %2 %3</source>
        <translation>%1 đã mời bạn · %2 %3</translation>
    </message>
    <message>
        <source>Poll result: %1</source>
        <translation>Kết quả bình chọn: %1</translation>
    </message>
    <message>
        <source>The meeting place is %1.</source>
        <translation>Điểm hẹn là %1.</translation>
    </message>
    <message>
        <source>The meeting place is chosen.</source>
        <translation>Điểm hẹn đã được chọn.</translation>
    </message>
    <message>
        <source>%1 has arrived.</source>
        <translation>%1 đã đến nơi.</translation>
    </message>
    <message>
        <source>%1 people have arrived.</source>
        <translation>%1 người đã đến nơi.</translation>
    </message>
</context>
<context>
    <name>rondevo::MeetingCalendarExport</name>
    <message>
        <source>Choose a folder on this computer to save the calendar file in.</source>
        <translation>Hãy chọn một thư mục trên máy tính này để lưu tệp lịch.</translation>
    </message>
    <message>
        <source>Could not save the calendar file in %1.</source>
        <translation>Không lưu được tệp lịch vào %1.</translation>
    </message>
    <message>
        <source>No calendar application could open the file. It was saved as %1.</source>
        <translation>Không có ứng dụng lịch nào mở được tệp. Tệp đã được lưu thành %1.</translation>
    </message>
    <message>
        <source>This meet has no start time, so it cannot be added to a calendar.</source>
        <translation>Buổi hẹn này chưa có giờ bắt đầu nên không thể thêm vào lịch.</translation>
    </message>
    <message>
        <source>Could not save the calendar file %1: %2</source>
        <translation>Không lưu được tệp lịch %1: %2</translation>
    </message>
</context>
<context>
    <name>rondevo::MeetingDetailViewModel</name>
    <message>
        <source>This event has been cancelled.</source>
        <translation>Sự kiện này đã bị hủy.</translation>
    </message>
    <message>
        <source>This event has already taken place.</source>
        <translation>Sự kiện này đã diễn ra.</translation>
    </message>
    <message>
        <source>This event is full.</source>
        <translation>Sự kiện này đã đủ người.</translation>
    </message>
</context>
<context>
    <name>rondevo::MeetingPlacePickerViewModel</name>
    <message>
        <source>Showing %1 of %2 places in this area</source>
        <translation>Đang hiện %1 trên %2 địa điểm trong khu vực này</translation>
    </message>
    <message>
        <source>No places available yet.</source>
        <translation>Chưa có địa điểm nào.</translation>
    </message>
    <message>
        <source>No places in this area. Move the map or change your search.</source>
        <translation>Không có địa điểm nào trong khu vực này. Hãy di chuyển bản đồ hoặc đổi từ khóa tìm kiếm.</translation>
    </message>
    <message>
        <source>%1 / %2 selected</source>
        <translation>Đã chọn %1 / %2</translation>
    </message>
</context>
<context>
    <name>rondevo::PlacesMapViewModel</name>
    <message>
        <source>Showing %1 of %2 places in this area. Zoom in to see more.</source>
        <translation>Đang hiện %1 trên %2 địa điểm trong khu vực này. Phóng to để xem thêm.</translation>
    </message>
    <message>
        <source>%1 places in this area</source>
        <translation>%1 địa điểm trong khu vực này</translation>
    </message>
    <message>
        <source>Current location unavailable. You can move the map or search.</source>
        <translation>Không xác định được vị trí hiện tại. Bạn có thể di chuyển bản đồ hoặc tìm kiếm.</translation>
    </message>
</context>
<context>
    <name>rondevo::PollViewModel</name>
    <message>
        <source>Vote for your favorite</source>
        <translation>Bình chọn nơi bạn thích</translation>
    </message>
    <message>
        <source>Poll closed</source>
        <translation>Bình chọn đã kết thúc</translation>
    </message>
    <message>
        <source>Place</source>
        <translation>Địa điểm</translation>
    </message>
    <message>
        <source>Showing %1 of %2 places</source>
        <translation>Đang hiện %1 trên %2 địa điểm</translation>
    </message>
    <message>
        <source>No places available yet.</source>
        <translation>Chưa có địa điểm nào.</translation>
    </message>
    <message>
        <source>No places match your search.</source>
        <translation>Không có địa điểm nào khớp với tìm kiếm.</translation>
    </message>
    <message>
        <source>%1 selected</source>
        <translation>Đã chọn %1</translation>
    </message>
    <message>
        <source>Closes %1 at %2 (UTC+7)</source>
        <translation>Đóng lúc %2 ngày %1 (UTC+7)</translation>
    </message>
    <message>
        <source>Closed %1 at %2 (UTC+7)</source>
        <translation>Đã đóng lúc %2 ngày %1 (UTC+7)</translation>
    </message>
    <message>
        <source>%1 h %2 min left</source>
        <translation>Còn %1 giờ %2 phút</translation>
    </message>
    <message>
        <source>%1 min %2 s left</source>
        <translation>Còn %1 phút %2 giây</translation>
    </message>
    <message>
        <source>%1 s left</source>
        <translation>Còn %1 giây</translation>
    </message>
    <message>
        <source>You</source>
        <translation>Bạn</translation>
    </message>
</context>
<context>
    <name>rondevo::ProfileViewModel</name>
    <message>
        <source>Current location (%1, %2)</source>
        <translation>Vị trí hiện tại (%1, %2)</translation>
    </message>
    <message>
        <source>Type the latitude and the longitude in degrees, such as 10.7769 and 106.7009.</source>
        <translation>Hãy nhập vĩ độ và kinh độ theo độ, ví dụ 10,7769 và 106,7009.</translation>
    </message>
    <message>
        <source>The latitude goes from -90 to 90 degrees, the longitude from -180 to 180.</source>
        <translation>Vĩ độ nằm trong khoảng -90 đến 90 độ, kinh độ trong khoảng -180 đến 180 độ.</translation>
    </message>
</context>
<context>
    <name>rondevo::SquadDetailViewModel</name>
    <message>
        <source>Squad</source>
        <translation>Nhóm</translation>
    </message>
    <message>
        <source>Payment</source>
        <translation>Khoản thanh toán</translation>
    </message>
    <message>
        <source>Paid %1 to %2</source>
        <translation>Đã trả %1 cho %2</translation>
    </message>
    <message>
        <source>confirmed</source>
        <translation>đã xác nhận</translation>
    </message>
    <message>
        <source>Message deleted</source>
        <translation>Tin nhắn đã bị xóa</translation>
    </message>
    <message>
        <source>Photo</source>
        <translation>Ảnh</translation>
    </message>
    <message numerus="yes">
        <source>%n new messages</source>
        <translation>
            <numerusform>%n tin nhắn mới</numerusform>
        </translation>
    </message>
    <message>
        <source>Today</source>
        <translation>Hôm nay</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Hôm qua</translation>
    </message>
    <message>
        <source>undone</source>
        <translation>đã hủy</translation>
    </message>
</context>
<context>
    <name>rondevo::SquadsViewModel</name>
    <message numerus="yes">
        <source>%n unread messages</source>
        <translation>
            <numerusform>%n tin nhắn chưa đọc</numerusform>
        </translation>
    </message>
</context>
</TS>
