A01V3      20Meet Entries                  Hy-Tek, Ltd               8.0GHy-Tek, Ltd         252-633-517711182026                                    TM41    N21
B11        2023 Tennessee vs. Louisville                                             Allan Jones Intercol                1012202310122023            L       N74
C11SE      SETENNUniversity of Tennessee       Tennessee       3462 Valley Lake Lane                       Knoxville             37996     USA               N41
D01SE  SR  Faulkner, Paulina C         EBD4475EFCB3 USA0522200122FF 1001 15 UNOV           57.06L                                                          X N01
D3EBD4475EFCB31BZara           X FFFFFFFFFFFFF                                                                                                               N14
D01SE  SR  Faulkner, Paulina C         EBD4475EFCB3 USA0522200122FF 1004 23 UNOV         1:02.84L                                                            N01
D01SE  JR  Bowman, Felix A             B2028C1C0776 USA0315200221MM 8001  4 UNOV         8:22.67L                                                            N09
D3B2028C1C07764CAlex           X FFFFFFFFFFFFF                                                                                                               N73
D01SE  JR  Bowman, Felix A             B2028C1C0776 USA0315200221MM 4001 22 UNOV         3:54.38L                                                            N19
D01SE  JR  Underby, Violet A           E41A0E56ED4C USA0815200221FF 8001  3 UNOV         8:47.69L                                                            N20
E01SE      ASETENN  F 2007  1 UNOV   10122023 1:49.66L                                                                                                       N23
F01SE        1 SETENNACalder, Gwendolyn M         7524F77F9FD3USA0817200320F000             7524F77F9FD377Gwendolyn                                          N05
F01SE        1 SETENNAMcCarver, Aria H            E8EFF27E1690IRL0618200023F000             E8EFF27E16904CAria                                               N51
F01SE        1 SETENNASnow, Delia                 11F0359D1179   0319200122F000             11F0359D117911                                                   N67
F01SE        1 SETENNACline, Marjory              D6830CF6530F   0114200419F000             D6830CF6530F40                                                   N29
E01SE      BSETENN  F 2007  1 UNOV   10122023     NT                                                                                                         N72
Z01        02Successful Build on 11-18-2026  1  1   1   1   131    61   12    24     0                                                                       N76
