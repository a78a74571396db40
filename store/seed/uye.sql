-- Authorised persons of the demo members.
INSERT INTO yetkili VALUES (1001, 501, 1, '2015-03-10', NULL, 'M', 'Şirketi her konuda münferiden temsil ve ilzama yetkilidir.', 'Yönetim Kurulu Başkanı');
INSERT INTO yetkili VALUES (1001, 502, 2, '2015-03-10', '2027-03-10', 'M', 'Şirketi münferiden temsile yetkilidir.', 'Yönetim Kurulu Başkan Vekili');
INSERT INTO yetkili VALUES (1002, 504, 3, '2004-09-01', NULL, 'M', 'Şirketi münferiden temsil ve ilzama yetkilidir.', 'Şirket Müdürü');
INSERT INTO yetkili VALUES (1003, 503, 1, '1995-02-20', NULL, 'M', 'Şirketi münferiden temsil ve ilzama yetkilidir.', 'Yönetim Kurulu Başkanı');
INSERT INTO yetkili VALUES (1003, 505, 4, '2010-06-30', NULL, 'I', 'Şirketi müştereken temsil ve ilzama yetkilidir.', 'Genel Müdür');
INSERT INTO yetkili VALUES (1003, 506, 4, '2018-01-02', NULL, 'I', 'Şirketi müştereken temsil ve ilzama yetkilidir.', 'Mali İşler Müdürü');
